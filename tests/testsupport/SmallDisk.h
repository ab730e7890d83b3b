#pragma once
// A file system of its own (tmpfs), of a given size, mounted at a folder
// (made for it) while the object lives, for tests of a full disk; not
// mounted where this process may not mount one (tests run as root in CI).
// Header-only.

#include <sys/mount.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

class SmallDisk
{
public:
    SmallDisk(const std::string& folder, size_t size) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(size) + ",mode=0755";
        m_bMounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_bMounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool bMounted() const { return m_bMounted; }
    // Fills what is left of the disk with the file at path, but for leave
    // bytes.
    void Fill(const std::string& path, std::uintmax_t leave = 0) const
    {
        {
            std::ofstream out(path, std::ios::binary);
            const std::string block(64 << 10, 'x');
            while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            {
            }
        }
        const std::uintmax_t size = std::filesystem::file_size(path);
        std::filesystem::resize_file(path, size > leave ? size - leave : 0);
    }

private:
    std::string m_folder;
    bool m_bMounted = false;
};
