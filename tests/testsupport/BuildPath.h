#pragma once
// The path of a file or folder of the build, or of the checkout beside it,
// given relative to the build folder. The build folder is found from the
// running test program, which lies inside it: the nearest folder above the
// program that holds CMakeCache.txt. The tests' compile definitions name the
// programs, libraries and data they use this way (emi_test_paths), so that
// they hold no absolute path and a checkout elsewhere compiles to the same
// objects. Header-only; any thread.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

inline const char* pBuildPath(const char* relative)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> paths;
    std::lock_guard lock(mutex);
    std::string& path = paths[relative];
    if (path.empty())
    {
        namespace fs = std::filesystem;
        fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
        while (folder != folder.root_path() && !fs::exists(folder / "CMakeCache.txt"))
            folder = folder.parent_path();
        path = (folder / relative).lexically_normal().string();
    }
    return path.c_str();
}
