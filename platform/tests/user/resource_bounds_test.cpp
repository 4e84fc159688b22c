// Bounded reads of resources: files and resource data cut short, and
// crafted templates, string blocks, menus, DIBs, icons, cursors and
// containers, cut, inconsistent or changed at random.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "resource_bytes.h"
#include "tessel/rescontainer.h"
#include "testing/temp_folder.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/path.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

using namespace tessel::platform;
using namespace resource_bytes;

namespace {

// Overwrites two bytes at offset at with v in host byte order; nothing resizes the string, so it
// must already reach at + 2.
void Put16(std::string& s, size_t at, uint16_t v)
{
    std::memcpy(s.data() + at, &v, 2);
}

// Same as Put16 for four bytes; the string must already reach at + 4.
void Put32(std::string& s, size_t at, uint32_t v)
{
    std::memcpy(s.data() + at, &v, 4);
}

// A 2 x 2 24-bit .bmp file: blue, green / red, white (top row first).
std::string BmpFile()
{
    // A 14-byte file header, a 40-byte info header and 16 pixel bytes: each 2-pixel row is 6 bytes
    // padded to 8, and two rows give 16.
    std::string file(14 + 40 + 16, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // bfSize is the whole 70 bytes and bfOffBits 54; then the info header: size 40, width 2,
    // height 2, positive so rows run bottom-up, one plane, 24 bits.
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, 2);
    Put32(file, 22, 2);
    Put16(file, 26, 1);
    Put16(file, 28, 24);
    const unsigned char rows[16] = {0,   0, 255, 255, 255, 255, 0, 0,   // bottom: red, white
                                    255, 0, 0,   0,   255, 0,   0, 0};  // top: blue, green
    std::memcpy(file.data() + 54, rows, 16);
    return file;
}

// An .ico (or .cur with its hot spot) file of one 2 x 2 32-bit image.
std::string IconFile(bool cursor)
{
    // A 40-byte header, 16 colour bytes for four 4-byte pixels and 8 mask bytes: one 1-bit mask
    // row padded to 4 bytes for each of the 2 rows.
    std::string image(40 + 16 + 8, '\0');
    Put32(image, 0, 40);
    Put32(image, 4, 2);
    // The height field is 4, twice the 2 rows, because an icon image counts its colour and mask
    // halves together.
    Put32(image, 8, 4);
    Put16(image, 12, 1);
    Put16(image, 14, 32);
    // Each pixel 0xFF00FF00 lies in memory as bytes 00 FF 00 FF, which in BGRA order is opaque
    // green.
    for (int i = 0; i < 4; ++i)
        Put32(image, 40 + 4 * static_cast<size_t>(i), 0xFF00FF00u);
    // A 6-byte directory header with the type at offset 2 (2 for a cursor, 1 for an icon) and the
    // count at 4, then one 16-byte entry.
    std::string file(6 + 16, '\0');
    Put16(file, 2, cursor ? 2 : 1);
    Put16(file, 4, 1);
    // Width and height bytes of 2; at 10 and 12 the planes and bit count of an icon or the hot
    // spot of a cursor; at 14 the image size and at 18 its offset, 22, right after the directory.
    file[6] = 2;
    file[7] = 2;
    Put16(file, 10, cursor ? 1 : 1);
    Put16(file, 12, cursor ? 1 : 32);
    Put32(file, 14, static_cast<uint32_t>(image.size()));
    Put32(file, 18, static_cast<uint32_t>(file.size()));
    return file + image;
}

}  // namespace

TEST(Resources, FilesLoadAndShortDataIsRefused)
{
    TempFolder folder;
    std::string bmp = BmpFile();
    std::string ico = IconFile(false);
    std::string cur = IconFile(true);
    std::string tallBmp = bmp;
    Put32(tallBmp, 22, 3);  // three rows claimed, two present
    std::string farIcon = ico;
    Put32(farIcon, 18, 1000);  // the image beyond the file
    std::string longIcon = ico;
    Put32(longIcon, 14, 1000);  // more bytes than the file has
    std::string tallIcon = ico;
    // The image header begins at offset 22, so its height field lies at 22 + 8.
    Put32(tallIcon, 22 + 8, 40);  // the image's header claims 20 rows
    // cut.bmp keeps 60 of 70 bytes, the headers and 6 pixel bytes; header.ico keeps 12 bytes,
    // short of the 22-byte directory; icon.cur offers an icon file, with its icon type word, as a
    // cursor.
    struct Case {
        const char* name;
        std::string bytes;
        UINT type;
        bool loads;
    } cases[] = {
        {"a.bmp", bmp, IMAGE_BITMAP, true},
        {"b.ico", ico, IMAGE_ICON, true},
        {"c.cur", cur, IMAGE_CURSOR, true},
        {"tall.bmp", tallBmp, IMAGE_BITMAP, false},
        {"cut.bmp", bmp.substr(0, 60), IMAGE_BITMAP, false},
        {"far.ico", farIcon, IMAGE_ICON, false},
        {"long.ico", longIcon, IMAGE_ICON, false},
        {"tall.ico", tallIcon, IMAGE_ICON, false},
        {"header.ico", ico.substr(0, 12), IMAGE_ICON, false},
        {"icon.cur", ico, IMAGE_CURSOR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        // Cleared so that ERROR_INVALID_DATA after a refusal must come from this load.
        SetLastError(0);
        HANDLE image = LoadImageW(nullptr, folder.Path(Utf8ToWide(c.name)).c_str(), c.type, 0, 0,
                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        EXPECT_EQ(image != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        }
        if (image && c.type == IMAGE_BITMAP) {
            // Two pixels are compared with the colours BmpFile wrote, so a flipped or shifted row
            // order fails.
            EXPECT_EQ(PixelOf(static_cast<HBITMAP>(image), 0, 0), 0x0000FFu);
            EXPECT_EQ(PixelOf(static_cast<HBITMAP>(image), 0, 1), 0xFF0000u);
            DeleteObject(image);
        } else if (image) {
            DestroyIcon(static_cast<HICON>(image));
        }
    }
}

TEST(Resources, ShortResourceDataIsRefused)
{
    // The program's container with bitmap 160's header claiming more rows,
    // opened as a data module.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(160), RT_BITMAP);
    // ResourceSpan reports how many resource bytes lie from a pointer to the resource's end: the
    // full size from the start, 10 fewer from 10 bytes in, and false for memory outside any
    // resource.
    Bytes dib = Locked(nullptr, found);
    ASSERT_TRUE(dib.data);
    size_t available = 0;
    ASSERT_TRUE(ResourceSpan(dib.data, &available));
    EXPECT_EQ(available, dib.size);
    ASSERT_TRUE(ResourceSpan(dib.data + 10, &available));
    EXPECT_EQ(available, dib.size - 10u);
    int dummy = 0;
    EXPECT_FALSE(ResourceSpan(&dummy, &available));

    TempFolder folder;
    // The container file is read whole into memory so that a copy of it can be patched.
    std::ifstream in(NativePathUtf8(ProgramFolder() + L"TesselTestProgram.tres"), std::ios::binary);
    std::string container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(container.empty());
    HMODULE clean = LoadLibraryExW(NativePath(ProgramFolder() + L"TesselTestProgram.tres").c_str(), nullptr, 0);
    ASSERT_TRUE(clean);
    Bytes copy = Locked(clean, FindResourceW(clean, MAKEINTRESOURCEW(160), RT_BITMAP));
    ASSERT_TRUE(copy.data);
    // The resource's distance from the module base serves as its offset in the file's bytes; it is
    // taken before FreeLibrary and used only on the in-memory copy.
    const size_t offset = static_cast<size_t>(copy.data - reinterpret_cast<const BYTE*>(clean));
    FreeLibrary(clean);
    Put32(container, offset + 8, 3);  // biHeight
    folder.Write("short.tres", container);
    HMODULE module = LoadLibraryExW(folder.Path(L"short.tres").c_str(), nullptr, 0);
    ASSERT_TRUE(module);
    SetLastError(0);
    // The grown height asks for more pixel bytes than the resource holds, so the load fails with
    // ERROR_INVALID_DATA.
    EXPECT_FALSE(LoadImageW(module, MAKEINTRESOURCEW(160), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    FreeLibrary(module);
}

// Crafted data for the readers of templates, string blocks, menus, DIBs,
// icons, cursors and containers: every cut of a good resource, inconsistent
// ones and seeded random changes. The crafted resource stands last in a data
// module of its own, so a read past its end leaves the module's memory (and
// ASan stops the test).
namespace {

// One resource for ContainerOf: numeric type and name ids and the raw bytes.
struct Crafted {
    WORD type;
    WORD name;
    std::string bytes;
};

std::string ContainerOf(const std::vector<Crafted>& resources)
{
    // Room for the header and the entry table is reserved as zero bytes first; both are copied in
    // at the end, once each resource's offset and the total size are known.
    std::string out(sizeof(ContainerHeader) + resources.size() * sizeof(ContainerEntry), '\0');
    std::vector<ContainerEntry> entries;
    for (const Crafted& r : resources) {
        // Pads to the next multiple of kContainerAlignment before each resource: with an alignment
        // of 8, a 37-byte string grows to (37 + 7) / 8 * 8 = 40.
        out.resize((out.size() + kContainerAlignment - 1) / kContainerAlignment * kContainerAlignment, '\0');
        entries.push_back(ContainerEntry{r.type, r.name, 0, static_cast<uint32_t>(out.size()),
                                         static_cast<uint32_t>(r.bytes.size()), 0});
        out += r.bytes;
    }
    ContainerHeader header{};
    std::memcpy(header.magic, kContainerMagic, sizeof(header.magic));
    header.entryCount = static_cast<uint32_t>(entries.size());
    // No names are written, so the names area starts at the table's end and namesSize stays zero
    // from value-initialisation.
    header.entriesOffset = sizeof(ContainerHeader);
    header.namesOffset = static_cast<uint32_t>(sizeof(ContainerHeader) + entries.size() * sizeof(ContainerEntry));
    header.totalSize = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &header, sizeof(header));
    std::memcpy(out.data() + sizeof(header), entries.data(), entries.size() * sizeof(ContainerEntry));
    return out;
}

// A container file opened as a data module for as long as it lives.
class CraftedModule {
public:
    // Each construction overwrites the same crafted.tres, so only one may live at a time; module_
    // stays null when the load fails, and callers check get().
    CraftedModule(const TempFolder& folder, const std::string& bytes)
    {
        folder.Write("crafted.tres", bytes);
        module_ = LoadLibraryExW(folder.Path(L"crafted.tres").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~CraftedModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // Copying is deleted so each loaded module is freed exactly once.
    CraftedModule(const CraftedModule&) = delete;
    CraftedModule& operator=(const CraftedModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_ = nullptr;
};

std::string ProgramResource(LPCWSTR type, WORD name)
{
    // A null module handle means the running program; the bytes are copied into a string so they
    // can be edited and placed in crafted containers.
    Bytes b = Locked(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(name), type));
    return std::string(reinterpret_cast<const char*>(b.data), b.size);
}

const BYTE* Data(const std::string& bytes)
{
    return reinterpret_cast<const BYTE*>(bytes.data());
}

// The bytes from offset on with a few of them changed at random.
std::string Mutated(const std::string& bytes, size_t from, std::mt19937& random)
{
    std::string out = bytes;
    // The changed positions lie in [from, size - 1], so bytes must be longer than from; positions
    // may repeat and a value may equal the old one, so a copy can come out unchanged.
    std::uniform_int_distribution<size_t> where(from, out.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n)
        out[where(random)] = static_cast<char>(value(random));
    return out;
}

using Patch = std::function<void(std::string&)>;

template <class T> Patch Set(size_t at, T value)
{
    // sizeof(T) sets the width written, so Set<WORD> writes 2 bytes and Set<LONG> 4; the offset
    // must lie inside the string.
    return [at, value](std::string& bytes) { std::memcpy(bytes.data() + at, &value, sizeof(T)); };
}

// One reader of one kind of resource: the crafted resource is resource 1 of
// its type, after what it needs.
struct Reader {
    const char* what;
    WORD type;
    // The resource as the program holds it, which read must accept.
    std::string good;
    // Resources the crafted one relies on, such as the images a group names, placed ahead of it so
    // it still stands last in the container.
    std::vector<Crafted> before;
    std::function<bool(HMODULE)> read;  // true when it made something of the resource
    std::vector<Patch> inconsistent;    // each makes the resource disagree with itself
    size_t mutableFrom = 0;             // random changes from here on
};

// The image is freed at once, so only success is reported; size serves as width and height, and 0
// with LR_DEFAULTSIZE takes the system's default size.
bool LoadsImage(HMODULE module, UINT type, int size, UINT flags, WORD name = 1)
{
    HANDLE image = LoadImageW(module, MAKEINTRESOURCEW(name), type, size, size, flags);
    if (!image)
        return false;
    if (type == IMAGE_BITMAP)
        DeleteObject(image);
    else
        DestroyIcon(static_cast<HICON>(image));
    return true;
}

// The images a group directory names, under their own ids.
std::vector<Crafted> ImagesOf(const std::string& group, WORD imageType)
{
    std::vector<Crafted> images;
    // A group directory has a 6-byte header with the count at offset 4, then 14-byte entries whose
    // id is the WORD at 12: entry 2's id lies at 6 + 28 + 12 = 46.
    for (size_t i = 0; i < At<WORD>(Data(group), 4); ++i) {
        WORD id = At<WORD>(Data(group), 6 + 14 * i + 12);
        images.push_back(Crafted{imageType, id, ProgramResource(MAKEINTRESOURCEW(imageType), id)});
    }
    return images;
}

// A group directory of one of the group's images alone, named 1.
std::string OneImageOf(const std::string& group, size_t image = 0)
{
    // Keeps the header and the chosen 14-byte entry, bytes 20 to 33 for image 1, then sets the
    // count to 1 and the entry's id to 1.
    std::string one = group.substr(0, 6) + group.substr(6 + 14 * image, 14);
    Set<WORD>(4, 1)(one);
    Set<WORD>(6 + 12, 1)(one);
    return one;
}

// Where a template's items begin: after the header of template 235's form.
size_t ItemsOffset(const std::string& dialog)
{
    // 26 bytes cover the fixed part of an extended dialog header; then the menu and class fields,
    // the title, 6 bytes of point size, weight, italic and charset, and the font name; the result
    // rounds up to a DWORD boundary, so 45 becomes 48.
    size_t at = 26;
    SkipField(Data(dialog), &at);
    SkipField(Data(dialog), &at);
    TextAt(Data(dialog), &at);
    at += 6;
    TextAt(Data(dialog), &at);
    return (at + 3) & ~size_t{3};
}

// The flag words of a menu template's items, depth first as they lie.
std::vector<size_t> MenuFlags(const std::string& menu)
{
    std::vector<size_t> flags;
    // Starts past the 4-byte header; a normal item holds flags, an id and text, a popup has no id,
    // so the step is 2 or 4 bytes before the text.
    for (size_t at = 4; at < menu.size();) {
        flags.push_back(at);
        WORD f = At<WORD>(Data(menu), at);
        at += (f & MF_POPUP) ? 2 : 4;
        TextAt(Data(menu), &at);
    }
    return flags;
}

LRESULT CALLBACK PlainControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default handling is enough for the template's controls to be created and destroyed.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Template 235's controls as plain windows: these tests do not load comctl.
void RegisterPlainControls()
{
    // A second registration of a class fails and the result is ignored, so both tests can call
    // this.
    for (LPCWSTR name : {L"Button", L"Static", L"Edit"}) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainControlProc;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
}

std::vector<Reader> Readers()
{
    // Built afresh from the program's resources on each call; types 5, 6, 4, 2, 14, 12, 3 and 1
    // are the standard numbers for dialogs, string tables, menus, bitmaps, icon and cursor groups,
    // and icon and cursor images.
    const std::string dialog = ProgramResource(RT_DIALOG, 235);
    const std::string menu = ProgramResource(RT_MENU, 200);
    const std::string icons = ProgramResource(RT_GROUP_ICON, 246);
    const std::string cursors = ProgramResource(RT_GROUP_CURSOR, 300);
    const std::vector<Crafted> iconImages = ImagesOf(icons, 3);
    const std::vector<Crafted> cursorImages = ImagesOf(cursors, 1);
    // Clearing MF_END on every item removes all markers of where the template ends.
    std::vector<Patch> menuWithoutEnd;
    for (size_t at : MenuFlags(menu))
        menuWithoutEnd.push_back(Set<WORD>(at, static_cast<WORD>(At<WORD>(Data(menu), at) & ~MF_END)));
    // Patch offsets follow each format: for bitmaps 0 header size, 4 width, 8 height, 14 bit
    // count, 16 compression; for groups 2 type and 4 count; cursor images add 4 for the hot spot
    // ahead of the header. The image readers load through a one-image group named 2.
    return {
        {"dialog template",
         5,
         dialog,
         {},
         [](HMODULE m) {
             HWND d = CreateDialogParamW(m, MAKEINTRESOURCEW(1), nullptr, nullptr, 0);
             // The dialog counts as read only when it is created and then destroyed.
             return d && DestroyWindow(d);
         },
         {Set<WORD>(16, 15), Set<WORD>(dialog.size() - 2, 0xFFFF)},  // one item more; creation data past the end
         ItemsOffset(dialog)},
        {"string block",
         6,
         ProgramResource(RT_STRING, 9200 / 16 + 1),
         {},
         [](HMODULE m) {
             // A block holds 16 strings; block 9200 / 16 + 1 = 576 holds ids 9200 to 9215, and as
             // resource 1 of the container its strings answer to ids 0 to 15. The patch gives the
             // first entry 32767 units.
             bool any = false;
             for (UINT id = 0; id < 16; ++id) {
                 WCHAR text[32];
                 any |= LoadStringW(m, id, text, 32) > 0;
                 const WCHAR* kept = nullptr;
                 // A zero length makes LoadStringW store a pointer to the string in place into
                 // kept; the result is unused, only the read is exercised.
                 LoadStringW(m, id, reinterpret_cast<LPWSTR>(&kept), 0);
             }
             return any;
         },
         {Set<WORD>(0, 0x7FFF)}},
        {"menu",
         4,
         menu,
         {},
         [](HMODULE m) {
             HMENU loaded = LoadMenuW(m, MAKEINTRESOURCEW(1));
             return loaded && DestroyMenu(loaded);
         },
         {[=](std::string& bytes) {
              for (const Patch& p : menuWithoutEnd)
                  p(bytes);
          },
          Set<WORD>(2, 0x7FFF)}},
        {"bitmap",
         2,
         ProgramResource(RT_BITMAP, 160),
         {},
         [](HMODULE m) {
             // Uses | rather than || so both loads run, with and without a DIB section and colour
             // mapping.
             return LoadsImage(m, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS) |
                    LoadsImage(m, IMAGE_BITMAP, 0, 0);
         },
         {Set<LONG>(8, 3), Set<DWORD>(0, 1000), Set<WORD>(14, 8), Set<LONG>(4, -4)}},
        {"translucent bitmap",
         2,
         ProgramResource(RT_BITMAP, 161),
         {},
         [](HMODULE m) { return LoadsImage(m, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION); },
         {Set<LONG>(4, 5), Set<DWORD>(16, 3)}},  // 3: BI_BITFIELDS
        {"icon group",
         14,
         icons,
         iconImages,
         [](HMODULE m) { return LoadsImage(m, IMAGE_ICON, 16, 0) | LoadsImage(m, IMAGE_ICON, 32, 0); },
         {Set<WORD>(4, 3), Set<WORD>(2, 2)}},
        {"icon image",
         3,
         iconImages.front().bytes,
         {Crafted{14, 2, OneImageOf(icons)}},
         [](HMODULE m) { return LoadsImage(m, IMAGE_ICON, 0, LR_DEFAULTSIZE, 2); },
         {Set<LONG>(8, 33), Set<LONG>(4, 1025), Set<LONG>(8, 200), Set<WORD>(14, 8)}},
        {"cursor group",
         12,
         cursors,
         cursorImages,
         [](HMODULE m) { return LoadsImage(m, IMAGE_CURSOR, 0, LR_DEFAULTSIZE); },
         {Set<WORD>(4, 2)}},
        {"cursor image",
         1,
         cursorImages.front().bytes,
         {Crafted{12, 2, OneImageOf(cursors)}},
         [](HMODULE m) { return LoadsImage(m, IMAGE_CURSOR, 0, LR_DEFAULTSIZE, 2); },
         {Set<LONG>(4 + 8, 200), Set<LONG>(4 + 4, -1)}},
    };
}

// Reads every byte of every resource the module lists.
unsigned ReadEverything(HMODULE module)
{
    // None of the nested callbacks captures, so the running sum travels as the LONG_PTR parameter.
    // Every byte of each locked resource is added, so any span the container lists is read to its
    // end; the sum wraps modulo 2^32 and only marks the bytes as used.
    unsigned sum = 0;
    EnumResourceTypesW(
        module,
        [](HMODULE m, LPWSTR type, LONG_PTR p) {
            EnumResourceNamesW(
                m, type,
                [](HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR p) {
                    EnumResourceLanguagesW(
                        m, type, name,
                        [](HMODULE m, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR p) {
                            Bytes b = Locked(m, FindResourceExW(m, type, name, language));
                            for (DWORD i = 0; i < b.size; ++i)
                                *reinterpret_cast<unsigned*>(p) += b.data[i];
                            return TRUE;
                        },
                        p);
                    return TRUE;
                },
                p);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&sum));
    return sum;
}

}  // namespace

TEST(Resources, SharedIconsBelongToTheLoadOfTheirModule)
{
    TempFolder folder;
    const std::string icons = ProgramResource(RT_GROUP_ICON, 246);
    const std::string blue = ImagesOf(icons, 3).front().bytes;  // 16 x 16, 32 bits
    std::string green = blue;
    // Overwrites all 256 colour pixels after the 40-byte header with opaque green; the mask that
    // follows is untouched.
    for (size_t at = 40; at < 40 + 16 * 16 * 4; at += 4)
        Set<DWORD>(at, 0xFF00FF00)(green);
    std::vector<uint32_t> centres;
    for (const std::string& image : {blue, green}) {
        // The same file, of the same size, each time; the module before freed.
        CraftedModule module(folder, ContainerOf({Crafted{3, 1, image}, {14, 1, OneImageOf(icons)}}));
        ASSERT_TRUE(module.get());
        HICON icon = LoadIconW(module.get(), MAKEINTRESOURCEW(1));
        ASSERT_TRUE(icon);
        EXPECT_EQ(LoadIconW(module.get(), MAKEINTRESOURCEW(1)), icon) << "shared while the module stays";
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        centres.push_back(PixelOf(info.hbmColor, 16, 16));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    EXPECT_EQ(centres, (std::vector<uint32_t>{0x0000FF, 0x00FF00})) << "each module's own image";
}

TEST(ResourceReaders, CutOrInconsistentResourcesAreRefused)
{
    RegisterPlainControls();
    TempFolder folder;
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.what);
        ASSERT_FALSE(reader.good.empty());
        // Builds a fresh container with the crafted resource last under id 1; the error is cleared
        // so checks see the reader's own.
        auto read = [&](const std::string& bytes) {
            std::vector<Crafted> resources = reader.before;
            resources.push_back(Crafted{reader.type, 1, bytes});
            CraftedModule module(folder, ContainerOf(resources));
            EXPECT_TRUE(module.get());
            SetLastError(0);
            return module.get() && reader.read(module.get());
        };
        EXPECT_TRUE(read(reader.good)) << "the whole resource";
        // A string block's entries that lie whole inside the cut still load: checked below.
        for (size_t cut = 0; cut < reader.good.size() && reader.type != 6; ++cut) {
            SCOPED_TRACE(cut);
            // Every prefix from 0 bytes up to one short of whole must fail with
            // ERROR_INVALID_DATA; string blocks skip this loop.
            EXPECT_FALSE(read(reader.good.substr(0, cut)));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        }
        for (size_t i = 0; i < reader.inconsistent.size(); ++i) {
            SCOPED_TRACE(i);
            std::string bytes = reader.good;
            reader.inconsistent[i](bytes);
            EXPECT_FALSE(read(bytes));
            // Inconsistent resources may fail with any error, as long as one is set.
            EXPECT_NE(GetLastError(), 0u);
        }
    }
}

TEST(ResourceReaders, AStringBlockCutShortKeepsTheEntriesBeforeTheCut)
{
    TempFolder folder;
    const std::string block = ProgramResource(RT_STRING, 9200 / 16 + 1);
    std::vector<size_t> ends;  // where each entry's units end
    for (size_t at = 0; ends.size() < 16; ends.push_back(at))
        at += 2 + 2 * size_t{At<WORD>(Data(block), at)};
    for (size_t cut = 0; cut < block.size(); ++cut) {
        SCOPED_TRACE(cut);
        CraftedModule module(folder, ContainerOf({Crafted{6, 1, block.substr(0, cut)}}));
        ASSERT_TRUE(module.get());
        for (UINT id = 0; id < 16; ++id) {
            WCHAR text[32];
            SetLastError(0);
            int n = LoadStringW(module.get(), id, text, 32);
            if (ends[id] <= cut) {
                // An entry wholly inside the cut loads with its length: (end - start) / 2 - 1, so
                // 12 bytes give 5 characters.
                EXPECT_EQ(n, static_cast<int>((ends[id] - (id ? ends[id - 1] : 0)) / 2 - 1));
            } else {
                // An entry crossing or past the cut yields 0 and ERROR_INVALID_DATA.
                EXPECT_EQ(n, 0);
                EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
            }
        }
    }
}

TEST(ResourceReaders, RandomlyChangedResourcesAreReadInsideTheirBounds)
{
    RegisterPlainControls();
    TempFolder folder;
    // A fixed seed applies the same changes on every run, so a failure repeats.
    std::mt19937 random(27);
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.what);
        for (int round = 0; round < 300; ++round) {
            std::vector<Crafted> resources = reader.before;
            // Only bytes from mutableFrom on change; for the dialog that spares the header and
            // changes its items.
            resources.push_back(Crafted{reader.type, 1, Mutated(reader.good, reader.mutableFrom, random)});
            CraftedModule module(folder, ContainerOf(resources));
            ASSERT_TRUE(module.get());
            // The result is ignored: the round only has to finish without reading outside the
            // resource.
            reader.read(module.get());
        }
    }

    // Bitmap, icon and cursor files.
    struct File {
        const char* name;
        std::string bytes;
        UINT type;
    } files[] = {{"r.bmp", BmpFile(), IMAGE_BITMAP},
                 {"r.ico", IconFile(false), IMAGE_ICON},
                 {"r.cur", IconFile(true), IMAGE_CURSOR}};
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        for (int round = 0; round < 300; ++round) {
            // Whole files, headers included, are changed from byte 0.
            folder.Write(file.name, Mutated(file.bytes, 0, random));
            HANDLE image = LoadImageW(nullptr, folder.Path(Utf8ToWide(file.name)).c_str(), file.type, 0, 0,
                                      LR_LOADFROMFILE | LR_LOADMAP3DCOLORS);
            if (image && file.type == IMAGE_BITMAP)
                DeleteObject(image);
            else if (image)
                DestroyIcon(static_cast<HICON>(image));
        }
    }

    // Containers whose header, entries and names are changed: refused, or
    // every resource they list lies inside them.
    std::ifstream in(NativePathUtf8(ProgramFolder() + L"TesselTestProgram.tres"), std::ios::binary);
    const std::string container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ContainerHeader header = At<ContainerHeader>(Data(container), 0);
    // The index runs to the end of the names area; only it is changed, past the magic, and the
    // resource data is appended unchanged.
    const std::string index = container.substr(0, header.namesOffset + header.namesSize);
    int loaded = 0;
    for (int round = 0; round < 500; ++round) {
        std::string bytes = Mutated(index, sizeof(header.magic), random) + container.substr(index.size());
        CraftedModule module(folder, bytes);
        if (module.get()) {
            ++loaded;
            ReadEverything(module.get());
        } else {
            // A refused container must set ERROR_BAD_FORMAT; one that loads is read whole.
            EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
        }
    }
    EXPECT_GT(loaded, 0) << "some changes leave a sound container";
}
