// A stand-in for the outside programs the main window starts, chosen by the
// name it is started under. "Logger" notes its start in Logger.log beside
// itself, takes the logger's bus name, notes each Attach with its argument,
// answers IsEnabled with true and ends on Quit. "3107Tour" writes the numbers
// of its open descriptors into 3107Tour.fds beside itself. Each file is
// written whole under a temporary name and renamed into place.

#include <sdbus-c++/sdbus-c++.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
void Append(const fs::path& file, const std::string& line)
{
    std::string text;
    if (std::ifstream in(file); in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const fs::path temporary = file.string() + ".tmp";
    std::ofstream(temporary) << text << line << "\n";
    fs::rename(temporary, file);
}

int RunLogger(const fs::path& log)
{
    Append(log, "start");
    auto connection = sdbus::createSessionBusConnection();
    auto object = sdbus::createObject(*connection, "/Logger");
    const char* const interface = "com.vosbeck.Z3107K.Logger1";
    object->registerMethod("Attach")
        .onInterface(interface)
        .implementedAs([&log](const std::string& client) { Append(log, "attach " + client); })
        .withNoReply();
    object->registerMethod("IsEnabled").onInterface(interface).implementedAs([] { return true; });
    object->registerMethod("Quit")
        .onInterface(interface)
        .implementedAs([&connection] { connection->leaveEventLoop(); })
        .withNoReply();
    object->finishRegistration();
    connection->requestName("com.vosbeck.Z3107K.Logger");
    connection->enterEventLoop();
    return 0;
}

int RunTour(const fs::path& output)
{
    std::set<int> descriptors;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 1;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            descriptors.insert(std::stoi(entry->d_name));
    descriptors.erase(::dirfd(folder));
    ::closedir(folder);
    std::string text;
    for (int fd : descriptors)
        text += (text.empty() ? "" : " ") + std::to_string(fd);
    Append(output, text);
    return 0;
}
} // namespace

int main(int, char** argv)
{
    const fs::path self(argv[0]);
    const std::string name = self.filename().string();
    const fs::path folder = self.parent_path();
    if (name == "Logger")
        return RunLogger(folder / "Logger.log");
    if (name == "3107Tour")
        return RunTour(folder / "3107Tour.fds");
    return 2;
}
