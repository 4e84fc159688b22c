// skinart: draws the pictures of the modules' resources (skinart.h).
//   skinart --list
// lists the pictures, one a line: set, name, size, alpha;
//   skinart --set SET --out FOLDER [--stamp FILE]
// writes the set's pictures into FOLDER (made when missing) as PNG files with
// straight alpha; a file whose bytes would not change is left as it is, so
// that what is compiled from it is not made again. --stamp: a file touched
// after a run that wrote everything (the build's record of the run). The
// exit code is 0, 1 when something cannot be written or the table is not
// sound, 2 for usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "skinart.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: skinart --list\n"
                         "       skinart --set SET --out FOLDER [--stamp FILE]\n");
    return 2;
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Draws the picture into a file beside its place, then puts it in place
// unless the file there holds the same bytes.
bool Write(const skinart::Art& art, const std::filesystem::path& folder)
{
    const std::filesystem::path path = folder / art.name;
    const std::filesystem::path drawn = folder / (art.name + ".new");
    if (!skinart::WriteArt(art, drawn.string())) {
        std::fprintf(stderr, "skinart: cannot write %s\n", drawn.c_str());
        return false;
    }
    std::error_code error;
    if (std::filesystem::exists(path, error) && Bytes(path) == Bytes(drawn))
        std::filesystem::remove(drawn, error);
    else
        std::filesystem::rename(drawn, path, error);
    if (error)
        std::fprintf(stderr, "skinart: cannot put %s in place: %s\n", path.c_str(), error.message().c_str());
    return !error;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string faults = skinart::ArtFaults();
    if (!faults.empty()) {
        std::fprintf(stderr, "skinart: the table of pictures is not sound:\n%s", faults.c_str());
        return 1;
    }
    bool list = false;
    std::string set, out, stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--list") {
            list = true;
        } else if ((argument == "--set" || argument == "--out" || argument == "--stamp") && i + 1 < argc) {
            (argument == "--set" ? set : argument == "--out" ? out : stamp) = argv[++i];
        } else {
            return Usage();
        }
    }
    if (list) {
        if (!set.empty() || !out.empty() || !stamp.empty())
            return Usage();
        for (const skinart::Art* art : skinart::RegisteredArt())
            std::printf("%-12s %-24s %4dx%-4d %s\n", art->set.c_str(), art->name.c_str(), art->size.cx, art->size.cy,
                        art->alpha == skinart::Alpha::Opaque ? "opaque" : "alpha");
        return 0;
    }
    if (set.empty() || out.empty())
        return Usage();

    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "skinart: cannot make %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    int written = 0;
    for (const skinart::Art* art : skinart::RegisteredArt()) {
        if (art->set != set)
            continue;
        if (!Write(*art, out))
            return 1;
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "skinart: no picture belongs to the set %s (skinart --list lists them)\n", set.c_str());
        return 1;
    }
    if (!stamp.empty() && !std::ofstream(stamp, std::ios::trunc)) {
        std::fprintf(stderr, "skinart: cannot write %s\n", stamp.c_str());
        return 1;
    }
    return 0;
}
