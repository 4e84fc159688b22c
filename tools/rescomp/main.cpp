// rescomp MANIFEST CONTAINER [--source FILE.cpp] [--depfile FILE.d] [--art FOLDER]
//
// Compiles the manifest (resources/resources.txt) into the container file
// and, with --source, the C++ source that embeds it in a module. With --art
// the files the manifest names are looked for in FOLDER too, when its own
// folder lacks them (the pictures the build draws). A faulty
// manifest is reported as "file:line: message" on stderr with exit status 1,
// and no output is written.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "rescomp.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A path as make's dependency lines write it.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string manifest, container, source, depfile, art;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--source" || arg == "--depfile" || arg == "--art") && i + 1 < argc)
            (arg == "--source" ? source : arg == "--depfile" ? depfile : art) = argv[++i];
        else if (manifest.empty())
            manifest = arg;
        else if (container.empty())
            container = arg;
        else
            manifest.clear(), i = argc;
    }
    if (manifest.empty() || container.empty()) {
        std::cerr << "usage: rescomp MANIFEST CONTAINER [--source FILE.cpp] [--depfile FILE.d] [--art FOLDER]\n";
        return 2;
    }
    try {
        std::vector<std::string> inputs{manifest};
        rescomp::Bytes bytes = rescomp::Container(rescomp::ReadManifest(manifest, &inputs, art));
        std::string data(bytes.begin(), bytes.end());
        if (!WriteFile(container, data) || (!source.empty() && !WriteFile(source, rescomp::EmbeddingSource(bytes)))) {
            std::cerr << "rescomp: cannot write " << container << "\n";
            return 1;
        }
        if (!depfile.empty()) {
            std::string lines = Escaped(container) + ":";
            for (const std::string& input : inputs)
                lines += " \\\n  " + Escaped(input);
            lines += "\n";
            if (!WriteFile(depfile, lines)) {
                std::cerr << "rescomp: cannot write " << depfile << "\n";
                return 1;
            }
        }
    } catch (const rescomp::Failure& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    } catch (const std::exception& failure) {
        // Nothing the manifest can name ends the tool otherwise.
        std::cerr << manifest << ": " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
