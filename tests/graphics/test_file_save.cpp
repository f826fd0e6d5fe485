// Saving a PNG and a metafile through the one save routine: every case of the table runs for
// both formats in a child process of its own, so that it may drop its privileges (to the user
// nobody) or mount a small file system of its own (in a private mount namespace) without
// touching the test program. Cases that cannot run here are skipped with the reason.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/FileSave.h"
#include "platform/base/FileSaveGroup.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t NobodyId = 65534;

enum class TNeeds : std::uint8_t { Nothing, Unprivileged, Mount, MountUnprivileged };

struct TFormat {
  const char* Name;
  std::vector<std::uint8_t> Bytes;  // what a successful save writes
  std::function<void(const std::string&, const TFileSaveOptions&)> Save;
};

// What a case leaves, as the child process saw it.
struct TOutcome {
  std::string Skipped;  // non-empty: the reason the case could not run
  std::string Error;    // the message raised, empty when the save succeeded
  std::string Content;  // "new", "old", "none" or "other": what the checked file holds
  std::string Problem;  // a failed extra check, or a leftover temporary file
};

struct TCase {
  const char* Label;
  TNeeds Needs;
  // Prepares the (empty) folder and returns the name to save to.
  std::function<std::string(const fs::path& dir)> Prepare;
  int Errno;            // 0: the save succeeds
  const char* Content;  // what `Checked` (default: the target) holds afterwards
  const char* Checked = nullptr;
  // Extra checks after the save; returns a problem or "".
  std::function<std::string(const fs::path& dir)> Check = nullptr;
  TFileSaveOptions Options = {};
  const char* Says = nullptr;  // a text the error message must contain
};

const std::string Earlier = "earlier contents";

TOutcome Skip(std::string reason) {
  return TOutcome{std::move(reason), "", "", ""};
}

void WriteText(const fs::path& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms(mode));
}

std::string ReadText(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes a path the unprivileged user's (only where the tests run as root).
void GiveToUser(const fs::path& path) {
  if (geteuid() == 0 && ::chown(path.c_str(), NobodyId, NobodyId) != 0) std::abort();
}

// Fills the file system holding dir until no byte fits.
void FillUp(const fs::path& dir) {
  const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::string ExpectMode(const fs::path& path, mode_t mode) {
  const mode_t got = ModeOf(path);
  if (got == mode) return "";
  char text[64];
  std::snprintf(text, sizeof text, "mode %04o, expected %04o", unsigned(got), unsigned(mode));
  return text;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
  return names;
}

// Runs in the child: sets up what the case needs, prepares, saves, and describes the result.
TOutcome RunCase(const TCase& c, const TFormat& format, const fs::path& dir) {
  TOutcome out;
  ::umask(027);
  const bool mount = c.Needs == TNeeds::Mount || c.Needs == TNeeds::MountUnprivileged;
  const bool drop = c.Needs == TNeeds::Unprivileged || c.Needs == TNeeds::MountUnprivileged;
  if (mount) {
    if (geteuid() != 0) return Skip("mounting a file system needs root");
    if (::unshare(CLONE_NEWNS) != 0) return Skip(std::string("unshare: ") + std::strerror(errno));
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return Skip(std::string("private mounts: ") + std::strerror(errno));
    }
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      return Skip(std::string("mount tmpfs: ") + std::strerror(errno));
    }
  }
  if (drop && geteuid() == 0) GiveToUser(dir);
  const std::string target = c.Prepare(dir);
  if (drop && geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0) {
      return Skip(std::string("switching to nobody: ") + std::strerror(errno));
    }
  }
  const std::set<std::string> before = Names(dir);
  try {
    format.Save(target, c.Options);
  } catch (const EFCreateError& e) {
    out.Error = e.Message();
  } catch (const std::exception& e) {
    out.Error = std::string("unexpected exception: ") + e.what();
  }
  const fs::path checked = c.Checked ? dir / c.Checked : fs::path(target);
  const std::string held = ReadText(checked);
  const std::string fresh(format.Bytes.begin(), format.Bytes.end());
  if (!fs::exists(checked)) {
    out.Content = "none";
  } else if (held == fresh) {
    out.Content = "new";
  } else if (held == Earlier) {
    out.Content = "old";
  } else {
    out.Content = "other";
  }
  if (c.Check) out.Problem = c.Check(dir);
  for (const std::string& name : Names(dir)) {
    if (!before.contains(name) && dir / name != fs::path(target) &&
        (c.Checked == nullptr || name != c.Checked)) {
      out.Problem += " left behind: " + name;
    }
  }
  return out;
}

// Forks, runs the case in the child and reads its outcome back through a pipe.
TOutcome RunInChild(const TCase& c, const TFormat& format, const fs::path& dir) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return Skip("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) return Skip("fork failed");
  if (pid == 0) {
    ::close(pipeFds[0]);
    TOutcome out;
    try {
      out = RunCase(c, format, dir);
    } catch (const std::exception& e) {
      out.Problem = std::string("the case itself failed: ") + e.what();
    }
    std::string text;
    for (const std::string* field : {&out.Skipped, &out.Error, &out.Content, &out.Problem}) {
      text += *field;
      text += '\0';
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(pipeFds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= std::size_t(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') {
      fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (fields.size() != 4) {
    return TOutcome{"", "child process failed", "", "status " + std::to_string(status)};
  }
  return TOutcome{fields[0], fields[1], fields[2], fields[3]};
}

std::vector<TFormat> Formats() {
  // Pictures of a few pages each, so that a full file system cannot take them in the page
  // an earlier file already holds.
  auto raster = std::make_shared<TRasterSurface>(200, 150);
  auto metafile = std::make_shared<TMetafile>();
  metafile->SetWidth(200);
  metafile->SetHeight(150);
  {
    TCanvas onRaster(raster.get());
    TMetafileCanvas onMetafile(*metafile);
    for (TCanvas* canvas : {&onRaster, static_cast<TCanvas*>(&onMetafile)}) {
      for (std::int32_t i = 0; i < 300; ++i) {
        canvas->Brush().SetColor(TColor((i * 0x2F1D3B) & 0xFFFFFF));
        canvas->Ellipse(i * 37 % 190, i * 53 % 140, i * 37 % 190 + 9 + i % 7, i * 53 % 140 + 8);
      }
    }
  }
  return {
      {"png", raster->EncodePng(),
       [raster](const std::string& path, const TFileSaveOptions& options) {
         raster->SavePng(path, options);
       }},
      {"emf", metafile->Data(),
       [metafile](const std::string& path, const TFileSaveOptions& options) {
         metafile->SaveToFile(path, options);
       }},
  };
}

// A writable file of the unprivileged user's in a folder that takes no new files.
std::string PrepareLockedTarget(const fs::path& dir) {
  fs::create_directory(dir / "locked");
  WriteText(dir / "locked" / "w.out", Earlier, 0664);
  GiveToUser(dir / "locked" / "w.out");
  fs::permissions(dir / "locked", fs::perms(0555));
  return (dir / "locked" / "w.out").string();
}

std::vector<TCase> Cases() {
  return {
      {"new file in a writable folder: mode 0666 less the umask", TNeeds::Nothing,
       [](const fs::path& dir) { return (dir / "new.out").string(); }, 0, "new", nullptr,
       [](const fs::path& dir) { return ExpectMode(dir / "new.out", 0640); }},
      {"earlier file replaced, its mode kept", TNeeds::Nothing,
       [](const fs::path& dir) {
         WriteText(dir / "old.out", Earlier, 0604);
         return (dir / "old.out").string();
       },
       0, "new", nullptr, [](const fs::path& dir) { return ExpectMode(dir / "old.out", 0604); }},
      {"name without a folder, in the working folder", TNeeds::Nothing,
       [](const fs::path& dir) {
         fs::current_path(dir);
         return std::string("plain.out");
       },
       0, "new", "plain.out"},
      {"missing folder", TNeeds::Nothing,
       [](const fs::path& dir) { return (dir / "missing" / "x.out").string(); }, ENOENT, "none"},
      {"target is a folder", TNeeds::Nothing,
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder.out");
         return (dir / "folder.out").string();
       },
       EISDIR, "other", nullptr,
       [](const fs::path& dir) {
         return fs::is_directory(dir / "folder.out") ? "" : "the folder is gone";
       }},
      {"symbolic link: the linked file is written, the link stays", TNeeds::Nothing,
       [](const fs::path& dir) {
         fs::create_directory(dir / "real");
         WriteText(dir / "real" / "file.out", Earlier);
         fs::create_symlink("real/file.out", dir / "link.out");
         return (dir / "link.out").string();
       },
       0, "new", "real/file.out",
       [](const fs::path& dir) {
         return fs::is_symlink(dir / "link.out") ? "" : "the link became a file";
       }},
      {"dangling symbolic link: the named file is created", TNeeds::Nothing,
       [](const fs::path& dir) {
         fs::create_symlink("made.out", dir / "link.out");
         return (dir / "link.out").string();
       },
       0, "new", "made.out",
       [](const fs::path& dir) {
         return fs::is_symlink(dir / "link.out") ? "" : "the link became a file";
       }},
      {"read-only target in a writable folder", TNeeds::Unprivileged,
       [](const fs::path& dir) {
         WriteText(dir / "ro.out", Earlier, 0444);
         GiveToUser(dir / "ro.out");
         return (dir / "ro.out").string();
       },
       EACCES, "old"},
      {"writable target in a read-only folder: refused, it cannot be replaced whole",
       TNeeds::Unprivileged,
       PrepareLockedTarget,
       EACCES,
       "old",
       "locked/w.out",
       nullptr,
       {},
       "cannot be replaced whole; allow writing in place"},
      {"writable target in a read-only folder, writing in place allowed", TNeeds::Unprivileged,
       PrepareLockedTarget, 0, "new", "locked/w.out",
       [](const fs::path& dir) { return ExpectMode(dir / "locked" / "w.out", 0664); },
       TFileSaveOptions{.AllowInPlace = true}},
      {"new file in a read-only folder", TNeeds::Unprivileged,
       [](const fs::path& dir) {
         fs::create_directory(dir / "locked");
         fs::permissions(dir / "locked", fs::perms(0555));
         return (dir / "locked" / "n.out").string();
       },
       EACCES, "none", "locked/n.out"},
      {"full file system, no earlier file", TNeeds::Mount,
       [](const fs::path& dir) {
         FillUp(dir);
         return (dir / "full.out").string();
       },
       ENOSPC, "none"},
      {"full file system, earlier file kept", TNeeds::Mount,
       [](const fs::path& dir) {
         WriteText(dir / "full.out", Earlier);
         FillUp(dir);
         return (dir / "full.out").string();
       },
       ENOSPC, "old"},
      {"read-only mount, earlier file kept", TNeeds::Mount,
       [](const fs::path& dir) {
         WriteText(dir / "ro.out", Earlier);
         if (::mount("tmpfs", dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
           std::abort();
         }
         return (dir / "ro.out").string();
       },
       EROFS, "old"},
      {"full file system, writing in place allowed: the earlier file kept",
       TNeeds::MountUnprivileged,
       [](const fs::path& dir) {
         const std::string target = PrepareLockedTarget(dir);
         FillUp(dir);
         return target;
       },
       ENOSPC, "old", "locked/w.out", nullptr, TFileSaveOptions{.AllowInPlace = true}},
  };
}

fs::path CaseFolder(const std::string& name) {
  // Under /tmp: the unprivileged user must be able to reach it.
  const fs::path root = fs::temp_directory_path() / ("plume_file_save_" + std::to_string(getpid()));
  fs::create_directories(root);
  fs::permissions(root, fs::perms(0755));
  const fs::path dir = root / name;
  fs::remove_all(dir);
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms(0755));
  return dir;
}

TEST(FileSave, EveryCaseForEveryFormat) {
  const std::vector<TFormat> formats = Formats();
  const std::vector<TCase> cases = Cases();
  int index = 0;
  for (const TFormat& format : formats) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(format.Name) + ": " + c.Label);
      const fs::path dir = CaseFolder(std::to_string(index++));
      const TOutcome out = RunInChild(c, format, dir);
      if (!out.Skipped.empty()) {
        std::printf("[ SKIPPED  ] %s: %s: %s\n", format.Name, c.Label, out.Skipped.c_str());
        continue;
      }
      if (c.Errno == 0) {
        EXPECT_EQ(out.Error, "");
      } else {
        // The message names the file as given and the system's reason.
        EXPECT_NE(out.Error.find("Cannot create file \""), std::string::npos) << out.Error;
        EXPECT_NE(out.Error.find(std::string("\". ") + std::strerror(c.Errno)), std::string::npos)
            << out.Error;
      }
      if (c.Says) {
        EXPECT_NE(out.Error.find(c.Says), std::string::npos) << out.Error;
      }
      EXPECT_EQ(out.Content, c.Content);
      EXPECT_EQ(out.Problem, "");
    }
  }
  fs::remove_all(fs::temp_directory_path() / ("plume_file_save_" + std::to_string(getpid())));
}

// Threads saving at the same time into one folder each get their own temporary file, and
// each file ends up whole.
TEST(FileSave, SavesFromSeveralThreadsAtOnceStayWhole) {
  const fs::path dir = CaseFolder("threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &dir] {
      std::vector<std::uint8_t> bytes(20000 + std::size_t(t), std::uint8_t('a' + t));
      for (int i = 0; i < 25; ++i) SaveFileAtomically((dir / "shared.out").string(), bytes);
      SaveFileAtomically((dir / ("own" + std::to_string(t))).string(), bytes);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string shared = ReadText(dir / "shared.out");
  ASSERT_FALSE(shared.empty());
  EXPECT_EQ(shared, std::string(shared.size(), shared[0])) << "one save's bytes, not a mix";
  EXPECT_EQ(shared.size(), 20000u + std::size_t(shared[0] - 'a'));
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(ReadText(dir / ("own" + std::to_string(t))).size(), 20000u + std::size_t(t));
  }
  EXPECT_EQ(Names(dir).size(), 5u) << "no temporary file left";
  fs::remove_all(dir.parent_path());
}

// A save killed at any moment leaves the target with its earlier content or all of the new
// bytes, and no file of its own. A child saves (alone, or a group of three files) and is
// killed after a random delay within about one save's time, many times over. New targets are
// saved once, so that each stays new; earlier targets are saved in a loop.
struct TKillCase {
  const char* Label;
  bool HadEarlier;  // the targets exist before the first save
  bool Grouped;     // saved through a group of three
};

constexpr int GroupFiles = 3;

// "t0", "t1", ...: appended, since GCC 12 at -O3 misreads `"t" + std::string` (-Wrestrict).
std::string TargetName(int k) {
  std::string name = "t";
  name += std::to_string(k);
  return name;
}

[[noreturn]] void SaveUntilKilled(const fs::path& dir, const std::vector<std::uint8_t>& bytes,
                                  bool grouped, bool once) {
  for (;;) {
    if (grouped) {
      TFileSaveGroup group;
      for (int k = 0; k < GroupFiles; ++k)
        group.Add((dir / TargetName(k)).string(), bytes, std::size_t(k));
      group.Commit();
    } else {
      SaveFileAtomically((dir / "t0").string(), bytes);
    }
    while (once) ::pause();
  }
}

void SleepNanoseconds(std::int64_t ns) {
  timespec delay{time_t(ns / 1000000000), long(ns % 1000000000)};
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

TEST(FileSave, KilledAtAnyMomentLeavesTheOldOrTheCompleteFile) {
  // Large enough that writing and syncing take a while, so kills land in every step.
  std::vector<std::uint8_t> bytes(6 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 131 + i / 4099);
  const std::string fresh(bytes.begin(), bytes.end());

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const TKillCase cases[] = {
      {"new target", false, false},
      {"earlier target", true, false},
      {"group of new targets", false, true},
      {"group of earlier targets", true, true},
  };
  int strayComplete = 0;
  for (const TKillCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const int files = c.Grouped ? GroupFiles : 1;
    // One save's time, measured here, bounds the delays.
    const fs::path timing = CaseFolder("kill-timing");
    const auto start = std::chrono::steady_clock::now();
    if (c.Grouped) {
      TFileSaveGroup group;
      for (int k = 0; k < files; ++k) group.Add((timing / TargetName(k)).string(), bytes, 0);
      group.Commit();
    } else {
      SaveFileAtomically((timing / "t0").string(), bytes);
    }
    const std::int64_t saveNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
    std::uniform_int_distribution<std::int64_t> delay(0, saveNs * 3 / 2);
    for (int round = 0; round < 25; ++round) {
      const fs::path dir = CaseFolder("kill");
      std::set<std::string> targets;
      for (int k = 0; k < files; ++k) {
        targets.insert(TargetName(k));
        if (c.HadEarlier) WriteText(dir / TargetName(k), Earlier);
      }
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        SaveUntilKilled(dir, bytes, c.Grouped, !c.HadEarlier);
      }
      SleepNanoseconds(delay(random));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed: " << status;
      for (const std::string& name : Names(dir)) {
        const std::string held = ReadText(dir / name);
        if (targets.contains(name)) {
          EXPECT_TRUE(held == fresh || (c.HadEarlier && held == Earlier))
              << name << " holds " << held.size() << " other bytes";
        } else if (held == fresh && c.HadEarlier) {
          // An earlier target cannot be linked over: the finished file is linked beside it and
          // renamed over it in the next step. A kill between the two leaves that whole file.
          ++strayComplete;
        } else {
          ADD_FAILURE() << "left behind: " << name << ", " << held.size() << " bytes";
        }
      }
    }
  }
  if (strayComplete > 0) {
    std::printf("[   NOTE   ] %d kills fell between naming a finished file and its rename\n",
                strayComplete);
  }
  fs::remove_all(fs::temp_directory_path() / ("plume_file_save_" + std::to_string(getpid())));
}

}  // namespace
