#pragma once
// The process acts as an ordinary user ("nobody") while the object lives:
// its effective user and group ids are that user's and it holds no
// supplementary group, so that the kernel's permission checks (a folder's
// mode, a file's write bits) apply to it as to any user who is not the
// superuser; the superuser's ids and groups come back when the object goes.
// Every thread of the process changes with it. Only a process that runs as
// the superuser can do it (bActive false otherwise: the test skips). Give
// hands a folder and what it holds to that user beforehand, and lets every
// folder above it be searched. Header-only.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        const int count = ::getgroups(0, nullptr);
        m_groups.resize(static_cast<size_t>(count > 0 ? count : 0));
        if (count > 0 && ::getgroups(count, m_groups.data()) != count)
            return;
        m_bActive = ::setgroups(0, nullptr) == 0 && ::setegid(Gid()) == 0 && ::seteuid(Uid()) == 0;
    }
    ~OrdinaryUser()
    {
        if (::geteuid() != 0 && ::seteuid(0) != 0)
            return;
        ::setegid(0);
        ::setgroups(m_groups.size(), m_groups.data());
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool bActive() const { return m_bActive; }

    static uid_t Uid()
    {
        const passwd* user = ::getpwnam("nobody");
        return user ? user->pw_uid : 65534;
    }
    static gid_t Gid()
    {
        const passwd* user = ::getpwnam("nobody");
        return user ? user->pw_gid : 65534;
    }
    // Gives folder and everything in it to the ordinary user, and lets the
    // folders above it be searched by anybody. False when that cannot be
    // done (not the superuser).
    static bool bGive(const std::filesystem::path& folder)
    {
        namespace fs = std::filesystem;
        if (::geteuid() != 0 || ::lchown(folder.c_str(), Uid(), Gid()) != 0)
            return false;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (::lchown(entry.path().c_str(), Uid(), Gid()) != 0)
                return false;
        for (fs::path above = folder.parent_path(); above != above.root_path();
             above = above.parent_path())
        {
            struct stat st;
            if (::stat(above.c_str(), &st) != 0 || ::chmod(above.c_str(), st.st_mode | 0111) != 0)
                return false;
        }
        return true;
    }

private:
    std::vector<gid_t> m_groups;
    bool m_bActive = false;
};
