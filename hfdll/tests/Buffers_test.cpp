/*
 * Checks two buffers. The fixed-size buffer's assign copies only counts that fit and zero-fills
 * the rest. The growable buffer makes independent copies, grows with zeros and has null data
 * whenever it is empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hfdll/Common/SDynamicBuffer.h"
#include "hfdll/Common/SStaticBuffer.h"

using HalvernFramework::Common::SDynamicBuffer;
using HalvernFramework::Common::SStaticBuffer;

TEST(SStaticBuffer, AssignFitsOrFailsUnchanged)
{
    unsigned char source[17];
    for (unsigned i = 0; i < sizeof(source); ++i)
        source[i] = static_cast<unsigned char>(i + 1);

    SStaticBuffer<unsigned char, 16, 0> address;
    static_assert(sizeof(address) == 16, "no field beside the bytes");
    EXPECT_TRUE(address.assign(source, 16));
    EXPECT_EQ(std::vector<unsigned char>(address.data(), address.data() + 16),
              std::vector<unsigned char>(source, source + 16));

    // Seventeen bytes do not fit in sixteen, so the assign fails and the earlier bytes 1 to 16
    // stay.
    EXPECT_FALSE(address.assign(source + 1, 17));
    EXPECT_EQ(address[0], 1);
    EXPECT_EQ(address[15], 16);

    // The two bytes 5 and 6 replace the content, and the fourteen bytes after them become zero.
    EXPECT_TRUE(address.assign(source + 4, 2));
    const std::vector<unsigned char> expected = {5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(address.data(), address.data() + 16), expected);

    SStaticBuffer<unsigned char, 4, 0> v4;
    // A null source fails even when the count fits.
    EXPECT_FALSE(v4.assign(nullptr, 4));
    EXPECT_TRUE(v4.assign(source, 4));
    EXPECT_EQ(v4[3], 4);
}

TEST(SDynamicBuffer, ValueSemanticsAndNullDataWhenEmpty)
{
    SDynamicBuffer<unsigned char> buffer;
    EXPECT_EQ(buffer.data(), nullptr);
    buffer.resize(3);
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(buffer[2], 0);
    buffer[0] = 7;

    // The copy owns its bytes: changing it leaves the source at 7, and self-assignment keeps the
    // size.
    SDynamicBuffer<unsigned char> copy(buffer);
    copy[0] = 9;
    EXPECT_EQ(buffer[0], 7);
    copy = buffer;
    EXPECT_EQ(copy[0], 7);
    copy = copy;
    EXPECT_EQ(copy.size(), 3u);

    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);  // even with capacity left over
}
