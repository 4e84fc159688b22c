/*
 * Images are built as arrays of 32-bit pixels and written to PNG through a top-down DIB section. A
 * skin is then placed on disk either as a folder tree or as a resource container. In the folder
 * form, the INI sits at the root and each image at the path its INI name gives. In the module
 * form, the texts are converted to CR LF and written beside PNG copies of the images. A manifest
 * then names each of these as a resource, using ResourceNameOf. The resource compiler runs on that
 * manifest through popen, and its exit status decides whether the container path or an empty
 * string comes back.
 */
#include "support/SkinSynthetic.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tessel/png.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/wtext.h"

namespace skintest {

namespace {

// A CR goes before every LF, so text must end its lines with "\n" alone; "a\r\n" would become
// "a\r\r\n".
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool WriteSyntheticPng(const SyntheticImage& image, const std::string& path)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    // A negative height makes the DIB top-down, matching pixels' top-row-first order.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return false;
    // Copies pixels.size() values, so pixels must not be longer than width × height. A 0xAARRGGBB
    // value stored little-endian is the blue, green, red, alpha byte order of a 32-bit BI_RGB DIB.
    std::copy(image.pixels.begin(), image.pixels.end(), static_cast<uint32_t*>(bits));
    const bool written = tessel::platform::WritePng(bitmap, tessel::platform::Utf8ToWide(path),
                                                    image.alpha ? tessel::platform::PngAlpha::Straight
                                                                : tessel::platform::PngAlpha::Opaque);
    DeleteObject(bitmap);
    return written;
}

}  // namespace

void SyntheticImage::Fill(const RECT& rect, uint32_t pixel)
{
    // The rectangle is clipped to the image, so parts outside it, or an empty rectangle, write
    // nothing.
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, height); ++y)
        for (int x = std::max<int>(rect.left, 0); x < std::min<int>(rect.right, width); ++x)
            pixels[size_t(y) * width + x] = pixel;
}

SyntheticImage FlatFrames(const std::string& name, int frameWidth, int frameHeight,
                          const std::vector<uint32_t>& colours, bool horizontal)
{
    // Example: three colours of 10 × 8, horizontal, give a 30 × 8 image with frame 1 at x 10 to
    // 20; OR-ing 0xFF000000 makes every frame opaque.
    const int count = int(colours.size());
    SyntheticImage image{
        name, horizontal ? frameWidth * count : frameWidth, horizontal ? frameHeight : frameHeight * count, {}, false};
    image.pixels.assign(size_t(image.width) * image.height, 0);
    for (int i = 0; i < count; ++i) {
        const RECT frame = horizontal ? RECT{i * frameWidth, 0, (i + 1) * frameWidth, frameHeight}
                                      : RECT{0, i * frameHeight, frameWidth, (i + 1) * frameHeight};
        image.Fill(frame, 0xFF000000u | colours[size_t(i)]);
    }
    return image;
}

SyntheticImage NineGridFrames(const std::string& name, int frameWidth, int frameHeight, RECT m,
                              const std::vector<std::array<uint32_t, 9>>& frames)
{
    SyntheticImage image{name, frameWidth, frameHeight * int(frames.size()), {}, false};
    image.pixels.assign(size_t(image.width) * image.height, 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        const int top = int(f) * frameHeight;
        // Example: width 30 with margins left 4 and right 5 gives columns {0, 4, 25, 30}; height
        // 20 with top 3 and bottom 6 gives frame 1 the rows {20, 23, 34, 40}. Piece row × 3 +
        // column picks the colour.
        const int xs[4] = {0, int(m.left), frameWidth - int(m.right), frameWidth};
        const int ys[4] = {top, top + int(m.top), top + frameHeight - int(m.bottom), top + frameHeight};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                image.Fill(RECT{xs[column], ys[row], xs[column + 1], ys[row + 1]},
                           0xFF000000u | frames[f][size_t(row * 3 + column)]);
    }
    return image;
}

// Example: "PARTS\\BUTTON.PNG" becomes "PARTS_BUTTON_PNG".
std::string ResourceNameOf(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        if (c == '.' || c == '\\')
            c = '_';
    }
    return out;
}

std::wstring SyntheticSkin::WriteFolder(const TempFolder& folder, const std::string& skinName) const
{
    const std::filesystem::path root = std::filesystem::path(folder.Native()) / skinName;
    std::filesystem::create_directories(root);
    std::ofstream(root / iniName, std::ios::binary) << ini;
    for (const SyntheticImage& image : images) {
        std::string relative = image.name;
        // Backslashes become slashes so that the INI's folders turn into real subfolders, which
        // are created before each image is written.
        for (char& c : relative) {
            if (c == '\\')
                c = '/';
        }
        const std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        WriteSyntheticPng(image, file.string());
    }
    // Returns the skin's folder, not the INI file.
    return folder.Path(tessel::platform::Utf8ToWide(skinName));
}

std::wstring CompileContainer(const TempFolder& folder, const std::string& manifest, const std::string& fileName,
                              std::string* error)
{
    const std::string manifestPath = folder.Native() + "/" + fileName + ".resources.txt";
    std::ofstream(manifestPath, std::ios::binary) << manifest;
    const std::string container = folder.Native() + "/" + fileName;
    // timeout kills the compiler with SIGKILL after 10 seconds. 2>&1 merges its error output into
    // the pipe, so error receives everything it printed.
    const std::string command =
        "timeout -s KILL 10 " + std::string(TESSEL_RESCOMP) + " '" + manifestPath + "' '" + container + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, the result is empty and error is left untouched.
    if (!pipe)
        return std::wstring();
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    // A killed or abnormally ended compiler counts as failure just like a nonzero exit status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error)
            *error = output;
        return std::wstring();
    }
    return folder.Path(tessel::platform::Utf8ToWide(fileName));
}

std::wstring SyntheticSkin::WriteModule(const TempFolder& folder, const std::string& fileName,
                                        const std::string& themes, std::string* error) const
{
    // Example: "synth.hskin" gives the stem "synth_hskin", so the INI is written as
    // synth_hskin_ini.txt and listed as resource SYNTH_INI.
    const std::string stem = ResourceNameOf(fileName);
    std::string manifest;
    folder.Write(stem + "_ini.txt", WithCrLf(ini));
    manifest += "textfile " + ResourceNameOf(iniName) + " " + stem + "_ini.txt utf16le\n";
    if (!themes.empty()) {
        folder.Write(stem + "_themes.txt", WithCrLf(themes));
        manifest += "textfile THEMES_INI " + stem + "_themes.txt utf16le\n";
    }
    for (const SyntheticImage& image : images) {
        const std::string file = stem + "_" + ResourceNameOf(image.name) + ".png";
        WriteSyntheticPng(image, folder.Native() + "/" + file);
        manifest += "png " + ResourceNameOf(image.name) + " " + file + "\n";
    }
    return CompileContainer(folder, manifest, fileName, error);
}

}  // namespace skintest
