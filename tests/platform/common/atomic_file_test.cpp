// Where a whole-file write goes: through a symbolic link to the file it names, the link kept; never
// over what is no file (a folder, a named pipe, a device, a socket) or a link that names nothing,
// which is refused, naming it, before anything is written.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "kestrum/atomic_file.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::TempDir;

// The names in `folder`, to see that a refused write left nothing there (a temporary file).
std::string NamesIn(const fs::path& folder) {
  std::set<std::string> sorted;
  for (const auto& entry : fs::directory_iterator(folder)) sorted.insert(entry.path().filename().string());
  std::string names;
  for (const std::string& name : sorted) names += name + " ";
  return names;
}

// A link, from its own folder or from afar, to a file in another folder: that file gets the
// contents and keeps its permissions, the link stays a link to it, and the temporary file was made
// beside the file, not beside the link (a rename across file systems would fail).
TEST(AtomicFile, AWriteThroughASymbolicLinkReplacesTheFileItNames) {
  struct Case {
    const char* name;
    fs::path link;
    std::string target;  // as the link holds it
  };
  TempDir dir;
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "real");
  const Case cases[] = {
      {"relative", dir / "work" / "plan.dwg", "../real/plan.dwg"},
      {"absolute", dir / "work" / "plan.dwg", (dir / "real" / "plan.dwg").string()},
      {"a chain of two", dir / "work" / "plan.dwg", "second.dwg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / "real" / "plan.dwg") << "old";
    fs::permissions(dir / "real" / "plan.dwg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove(c.link);
    fs::remove(dir / "work" / "second.dwg");
    fs::create_symlink(c.target, c.link);
    if (c.target == "second.dwg") fs::create_symlink("../real/plan.dwg", dir / "work" / "second.dwg");
    const kestrum::Result<fs::path> file = kestrum::FileToReplace(c.link);
    ASSERT_TRUE(file) << file.problem().Describe();
    EXPECT_TRUE(fs::equivalent(*file, dir / "real" / "plan.dwg")) << *file;
    std::string error;
    ASSERT_TRUE(kestrum::writeFileAtomically(c.link, "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(fs::read_symlink(c.link), fs::path(c.target));
    EXPECT_EQ(kestrum::test::readFile(dir / "real" / "plan.dwg"), "new");
    EXPECT_EQ(fs::status(dir / "real" / "plan.dwg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(NamesIn(dir / "real"), "plan.dwg ");
  }
  // A plain file and a name where nothing is are themselves.
  EXPECT_EQ(*kestrum::FileToReplace(dir / "real" / "plan.dwg"), dir / "real" / "plan.dwg");
  EXPECT_EQ(*kestrum::FileToReplace(dir / "real" / "new.dwg"), dir / "real" / "new.dwg");
}

// What is no file, and a link to nothing or to what is no file, is refused naming it and what is
// there, and left as it was: nothing is made beside it, and the file a dangling link names is not
// made either.
TEST(AtomicFile, AWriteOntoWhatIsNoFileIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(dir / "gone" / "plan.dwg", dir / "dangling");
  fs::create_symlink("/dev/null", dir / "device");
  fs::create_symlink("pipe", dir / "to-pipe");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  struct Case {
    const char* name;
    fs::path path;
    std::string why;
    bool write;  // never at the machine's own device: a write gone wrong would replace it
  };
  const Case cases[] = {
      {"a folder", dir / "folder", "it is a folder, not a file", true},
      {"a named pipe", dir / "pipe", "it is a named pipe (FIFO), not a file", true},
      {"a socket", dir / "socket", "it is a socket, not a file", true},
      {"a device", "/dev/null", "it is a device, not a file", false},
      {"a link that names nothing", dir / "dangling",
       "it is a symbolic link to " + (dir / "gone" / "plan.dwg").string() + ", which does not exist", true},
      {"a link to a device", dir / "device", "it is a symbolic link to /dev/null, which is a device, not a file", true},
      {"a link to a named pipe", dir / "to-pipe",
       "it is a symbolic link to " + (dir / "pipe").string() + ", which is a named pipe (FIFO), not a file", true},
      {"links in a loop", dir / "loop-a", "it is a symbolic link: Too many levels of symbolic links", true},
  };
  const std::string before = NamesIn(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kestrum::Result<fs::path> file = kestrum::FileToReplace(c.path);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.problem().Describe(), c.path.string() + ": " + c.why);
    if (!c.write) continue;
    std::string error;
    EXPECT_FALSE(kestrum::writeFileAtomically(c.path, "a drawing", &error));
    EXPECT_EQ(error, "Cannot write \"" + c.path.string() + "\": " + c.why + ".");
    EXPECT_EQ(NamesIn(dir.path()), before);
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_TRUE(fs::is_socket(dir / "socket"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists(dir / "gone"));
  ::close(sock);
}

}  // namespace
