// The program folder of the wizard sheet's test programs, which share it
// (one test at a time: ProgramFolderTurn with the lock file
// .wizard-sheet-tests.lock beside them): the files the start sequence reads
// put there and taken away. For test programs built with
// TESSEL_APP_PACKAGE_SOURCE, TESSEL_PACKAGE and TESSEL_TESTS_SKIN.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "app/program/ModuleDirectory.h"
#include "win/path.h"

inline std::filesystem::path SheetProgramFolder()
{
    return std::filesystem::path(tessel::platform::NativePathUtf8(GetModuleDirectory().GetString()));
}

inline void WriteBesideProgram(const std::string& name, const std::string& text)
{
    std::ofstream(SheetProgramFolder() / name, std::ios::binary) << text;
}

// TesselApp.ini, the English language file and the engine (a link to the
// package's) beside the program, with the default skin or without it.
inline void PrepareProgramFolder(bool skin, const std::string& ini)
{
    namespace fs = std::filesystem;
    WriteBesideProgram("TesselApp.ini", ini);
    fs::remove(SheetProgramFolder() / "libTesselDLL.so");
    fs::create_symlink(fs::path(TESSEL_PACKAGE) / "libTesselDLL.so", SheetProgramFolder() / "libTesselDLL.so");
    fs::copy_file(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp_STR_EN.DAT",
                  SheetProgramFolder() / "TesselApp_STR_EN.DAT", fs::copy_options::overwrite_existing);
    fs::remove_all(SheetProgramFolder() / "Application.hskin");
    if (skin)
        fs::copy_file(TESSEL_TESTS_SKIN, SheetProgramFolder() / "Application.hskin");
}

inline void ClearProgramFolder()
{
    for (const char* name : {"TesselApp.ini", "TesselApp_STR_EN.DAT", "Application.hskin", "libTesselDLL.so"})
        std::filesystem::remove_all(SheetProgramFolder() / name);
}
