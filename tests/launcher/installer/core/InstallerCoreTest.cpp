/*
 * Tests for the installer core, each driving one part with chosen inputs. The parts under test are
 * a line splitter fed cut pieces of command output and the parsing of apt status lines. They also
 * cover matching printf-style message forms against whole lines, showing raw bytes as text,
 * package checks through dpkg-deb, lock file paths from apt-config, parsing apt-get trial runs,
 * and the room an installation needs. Several tests write scripts named like system tools into a
 * temporary folder and put that folder first on PATH, so the code under test runs those scripts.
 */
#include "launcher/installer/core/AptPlan.h"
#include "launcher/installer/core/AptStatus.h"
#include "launcher/installer/core/DisplayText.h"
#include "launcher/installer/core/InstallerStrings.h"
#include "launcher/installer/core/KnownMessage.h"
#include "launcher/installer/core/LineSplitter.h"
#include "launcher/installer/core/PackageFile.h"
#include "launcher/installer/core/PackageLocks.h"
#include "launcher/installer/core/RoomNeed.h"

#include "../../TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using installer::AptStatus;
using installer::LineSplitter;
using Lines = std::vector<std::string>;

// Feeds the pieces one after another and collects every line.
Lines Split(const std::vector<std::string>& pieces) {
  LineSplitter splitter;
  Lines lines;
  for (const std::string& piece : pieces) {
    for (std::string& line : splitter.Take(piece)) lines.push_back(std::move(line));
  }
  // A line still open when the pieces run out comes only from Finish, as the "last without end"
  // case shows.
  if (std::optional<std::string> last = splitter.Finish()) lines.push_back(*last);
  return lines;
}

// A cut between pieces never shows in the result. A CR whose LF arrives in the next piece still
// ends only one line, and a bare CR ends a line too.
TEST(LineSplitter, LinesEndAtLfOrCrWhereverThePiecesAreCut) {
  struct Case {
    std::vector<std::string> pieces;
    Lines lines;
  };
  const Case cases[] = {
      {{"a\nb\n"}, {"a", "b"}},
      {{"a", "b\nc", "d\n"}, {"ab", "cd"}},
      {{"a\r", "\nb\r\n"}, {"a", "b"}},                // CR LF, even cut between the two
      {{"50%\r60%\rdone\n"}, {"50%", "60%", "done"}},  // progress written over itself
      {{"\n\n\r\na\n\n"}, {"a"}},                      // empty lines are left out
      {{"last without end"}, {"last without end"}},
      {{"x\n", ""}, {"x"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lines, Split(c.pieces));
  }
}

TEST(LineSplitter, AnOverlongLineKeepsItsStartAndTheNextLineIsWhole) {
  // 100 pieces of max/3 bytes pile up about 33 times the limit. Only the first max bytes of that
  // line are kept, and the rest, "yyy" included, is dropped up to its LF. The line after it starts
  // clean.
  const size_t max = LineSplitter::kMaxLineBytes;
  LineSplitter splitter;
  // Far more than the limit, in pieces, without a line end.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(splitter.Take(std::string(max / 3, 'x')).empty());
  const Lines lines = splitter.Take("yyy\nnext\n");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(std::string(max, 'x'), lines[0]);
  EXPECT_EQ("next", lines[1]);
  // Both lines were ended by LF, so nothing is left for Finish.
  EXPECT_EQ(std::nullopt, splitter.Finish());
}

TEST(AptStatus, ReadsTheStatusLinesOfTheDownloadAndTheInstallation) {
  struct Case {
    const char* line;
    AptStatus::Kind kind;
    const char* package;
    int percent;
    const char* text;
  };
  using K = AptStatus::Kind;
  // The package keeps its ":amd64" and the text keeps its colons. A fractional percent is cut
  // down, not rounded: 37.5 gives 37 and 9.99 gives 9.
  const Case cases[] = {
      {"pmstatus:velmora:20.0000:Preparing velmora", K::Install, "velmora", 20,
       "Preparing velmora"},
      // The package with its architecture; the description with ':'.
      {"pmstatus:velmora:amd64:37.5:Unpacking velmora (amd64): a:b", K::Install, "velmora:amd64",
       37, "Unpacking velmora (amd64): a:b"},
      {"pmstatus:dpkg-exec:0:Running dpkg", K::Install, "dpkg-exec", 0, "Running dpkg"},
      {"pmstatus:velmora:100:Installed velmora", K::Install, "velmora", 100, "Installed velmora"},
      {"pmstatus:velmora:100.000:", K::Install, "velmora", 100, ""},
      {"dlstatus:1:9.99:Retrieving file 1 of 3", K::Download, "1", 9, "Retrieving file 1 of 3"},
      {"pmerror:velmora:50:subprocess installed post-installation script returned error exit "
       "status 1",
       K::Error, "velmora", 50,
       "subprocess installed post-installation script returned error exit status 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<AptStatus> status = installer::ParseAptStatus(c.line);
    ASSERT_TRUE(status);
    EXPECT_EQ(c.kind, status->kind);
    EXPECT_EQ(c.package, status->package);
    EXPECT_EQ(c.percent, status->percent);
    EXPECT_EQ(c.text, status->text);
  }
}

TEST(AptStatus, AnyOtherLineIsNoStatus) {
  // Refused lines include missing or empty fields and a percent that is not a plain number from 0
  // to 100 (no sign, no bare point at either end). Other apt tags are refused, and so is a tag
  // that does not start the line.
  const char* lines[] = {
      "Reading package lists...",
      "E: Unsupported file /x.deb given on commandline",
      "pmstatus:",
      "pmstatus:velmora",
      "pmstatus:velmora:20",          // no text field
      "pmstatus::20:text",            // no package
      "pmstatus:velmora:abc:text",    // no percent at all
      "pmstatus:velmora:100.5:text",  // above 100
      "pmstatus:velmora:1000:text",
      "pmstatus:velmora:-5:text",
      "pmstatus:velmora:5.:text",
      "pmstatus:velmora:.5:text",
      "pmconffile:/etc/x:/etc/x.dpkg-new:1:1:text",
      "media-change: insert disc",
      " pmstatus:velmora:20:text",  // not at the line's start
  };
  for (const char* line : lines) {
    EXPECT_FALSE(installer::ParseAptStatus(line)) << line;
  }
}

TEST(KnownMessage, AFormMatchesAWholeLineAndGivesItsValuesInArgumentOrder) {
  struct Case {
    const char* form;
    const char* line;
    std::optional<Lines> values;
  };
  // %s, %.255s and %d each take one value, and %2$s takes its value by position, so values come
  // back in argument order. %% matches one percent sign, and the form must cover the whole line.
  const Case cases[] = {
      {"copy '%.255s' to '%.255s': %s", "copy 'a' to 'b': c: d", Lines{"a", "b", "c: d"}},
      {"held by process %d (%s)", "held by process 42 (apt)", Lines{"42", "apt"}},
      {"held by process %d (%s)", "held by process x (apt)", std::nullopt},  // no number
      {"%2$s を %1$s に", "b を a に", Lines{"a", "b"}},
      {"100%% done", "100% done", Lines{}},
      {"Not authorized", "Not authorized.", std::nullopt},
      {"%s: No space left on device", "No space left on device", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.values, installer::MatchForm(c.form, c.line)) << c.form << " / " << c.line;
  }
  // Each row matches its form with values put in; no row before it with
  // another text takes the line.
  for (const installer::KnownMessage& row : installer::KnownMessages()) {
    std::string line(row.form);
    for (const std::string conversion : {"%.255s", "%s", "%d", "%i"}) {
      for (size_t at; (at = line.find(conversion)) != std::string::npos;)
        line.replace(at, conversion.size(), conversion.back() == 's' ? "v" : "7");
    }
    using namespace installer;
    for (CommandStream stream : {CommandStream::Output, CommandStream::Error}) {
      // A row marked Either is read from both streams. Any other row is read only from the output
      // stream when marked Output, and only from the error stream otherwise.
      const bool read = row.streams == RowStreams::Either ||
                        (row.streams == RowStreams::Output) == (stream == CommandStream::Output);
      const auto match = installer::MatchKnownMessage(stream, "  " + line);
      // The match may come from an earlier row only if that row has the same text. So a broader
      // form must not sit ahead of a row with a different text.
      ASSERT_EQ(read, match && installer::KnownMessages()[match->row].text == row.text) << line;
    }
  }
}

TEST(DisplayText, ShowsUtf8AndCodePage932AndReplacesTheRest) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  // Valid UTF-8 passes through, code page 932 is tried next, and each byte fitting neither becomes
  // U+FFFD. ESC, DEL and CR are dropped, while tab stays.
  const Case cases[] = {
      {"パッケージ_1.00.deb", "パッケージ_1.00.deb"},
      // パッケージ in code page 932.
      {"\x83p\x83"
       "b\x83P\x81[\x83W.deb",
       "パッケージ.deb"},
      // Neither: each stray byte becomes U+FFFD, the rest stays.
      {"a\xff"
       "b\xe3\x81"
       "c",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"
       "c"},
      // Control characters are left out, tabs kept.
      {"\x1b[31mred\x1b[0m\tx\x7f\r", "[31mred[0m\tx"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, installer::DisplayText(c.bytes)) << c.bytes;
  }
}

TEST(PackageFile, APackageCutShortOrChangedIsFoundDamaged) {
  const launchertest::TempFolder folder;
  const std::string& whole = launchertest::PackageBytes();
  const std::string path = folder.Folder() + "velmora_1.00_amd64.deb";
  // The expected message carries the full path of the package file.
  const std::string damaged =
      "パッケージファイル " + path + " が壊れています。もう一度コピーしてください。";
  std::string changed = whole;
  // XOR with 0x55 changes one byte 40 bytes from the end, inside the compressed data, and leaves
  // the length unchanged.
  changed[changed.size() - 40] ^= 0x55;  // in the compressed files
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  const Case cases[] = {
      {"whole", whole, true},
      {"cut in the first member's header", whole.substr(0, 30), false},
      {"cut in the control data", whole.substr(0, 200), false},
      {"cut in the files", whole.substr(0, whole.size() - 100), false},
      {"a byte changed in the files", changed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launchertest::WriteFile(path, c.bytes);
    // The plain file check passes in every case; only the archive check looks inside the package.
    ASSERT_TRUE(installer::PackageFileProblem(path).empty());
    std::vector<std::string> details;
    const std::vector<std::string> problem = installer::PackageArchiveProblem(path, details);
    EXPECT_EQ(c.whole ? Lines{} : Lines{damaged}, problem);
    // The command, then what dpkg-deb said.
    if (c.whole) {
      EXPECT_TRUE(details.empty());
    } else {
      ASSERT_GE(details.size(), 2u);
      // rfind at position 0 returns 0 only when details[0] starts with the dpkg-deb command.
      EXPECT_EQ(0u, details[0].rfind("$ dpkg-deb --", 0)) << details[0];
      EXPECT_NE(std::string::npos, details[1].find("dpkg-deb")) << details[1];
    }
  }
  // Built for another architecture than the computer's (amd64, with armhf
  // foreign, as the stand-in dpkg tells) and not "all".
  launchertest::WriteRecordingScript(folder.Path() / "dpkg", folder.Path() / "dpkg.args",
                                     "[ $1 = --print-architecture ] && echo amd64 || echo armhf\n");
  const launchertest::ScopedEnv fakeDpkg("PATH", folder.Folder() + ":/usr/bin:/bin");
  std::vector<std::string> details;
  for (const std::string architecture : {"all", "amd64", "armhf", "arm64"}) {
    launchertest::WriteFile(path, launchertest::PackageBytes(architecture));
    EXPECT_EQ(architecture == "arm64", !installer::PackageArchiveProblem(path, details).empty())
        << architecture;
  }
  // Without dpkg-deb the installation is left to find out.
  const launchertest::ScopedEnv path_("PATH", folder.Path().string());
  EXPECT_TRUE(installer::PackageArchiveProblem(path, details).empty());
  EXPECT_TRUE(details.empty());
}

TEST(PackageLocks, AptsConfigurationPlacesTheLockFiles) {
  EXPECT_EQ(
      (Lines{"/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock", "/var/cache/apt/archives/lock"}),
      installer::PackageLockFiles());
  // Folders with a quote, as apt-config writes them.
  const launchertest::TempFolder folder;
  // The script prints a shell-quoted status file and archives folder, and the quote inside
  // '/a'\''b' is undone. Two locks sit beside the status file (lock-frontend, lock) and one in the
  // archives folder (lock).
  launchertest::WriteRecordingScript(folder.Path() / "apt-config", folder.Path() / "args",
                                     "echo \"S='/a'\\\\''b/status'\"; echo \"A='/c/'\"\n");
  const launchertest::ScopedEnv path("PATH", folder.Folder() + ":/usr/bin:/bin");
  EXPECT_EQ((Lines{"/a'b/lock-frontend", "/a'b/lock", "/c/lock"}), installer::PackageLockFiles());
}

TEST(AptPlan, TheTrialRunGivesTheDownloadAndTheLeastRoom) {
  using Plan = std::optional<std::pair<uint64_t, int64_t>>;  // download, room taken (< 0: freed)
  const std::string growth = "After this operation, ";
  const std::string used = "B of additional disk space will be used.\n";
  // Sizes on URI lines add up to the download, 'file:' ones left out. A rounded amount is read at
  // the least room it could mean: 9.5 k as 9450, 1,081 k as 1080500, 428 MB as 427500000, and 2 MB
  // freed as 2500000. A size with trailing letters gives no plan, and so do an unknown unit and
  // two sizes whose sum passes the int64_t range.
  const std::pair<std::string, Plan> cases[] = {
      // 183 packages to fetch, "428 MB"; the package file is not fetched.
      {launchertest::ReadFile(launchertest::AptRecordingPath("plan", "C", "out")),
       Plan({103296816, 427500000})},
      {growth + "9.5 k" + used + "'http://a' a 5 M\r\n'file:/b' b 7\n", Plan({5, 9450})},
      {growth + "1,081 k" + used, Plan({0, 1080500})},
      {"After this operation, 2 MB disk space will be freed.\n", Plan({0, -2500000})},
      {"'http://a' a.deb 12x\n", std::nullopt},
      {"'http://a' a 9000000000000000000\n'http://b' b 9000000000000000000\n", std::nullopt},
      {growth + "5 Q" + used, std::nullopt},
  };
  for (const auto& [output, expected] : cases) {
    const std::optional<installer::AptPlan> plan = installer::ParseAptPlan(output);
    // Growth minus freed gives one signed number, negative when the run frees space.
    EXPECT_EQ(expected, plan ? Plan({plan->download, plan->growth - plan->freed}) : std::nullopt)
        << output;
  }
  // The flag chooses the rounding. With false, 1099 shows as 1.0 kB and 427499999 as 427 MB, both
  // taken down.
  EXPECT_EQ("950 B, 1.0 kB, 1.1 MB, 427 MB",
            installer::ByteSize(950, true) + ", " + installer::ByteSize(1099, false) + ", " +
                installer::ByteSize(1050472, true) + ", " + installer::ByteSize(427499999, false));
}

// The room asked for where the package installs is its Installed-Size whole, for an upgrade too,
// with the dependencies the trial run installs (recorded: a package not installed, installed at
// that version, 1.01 of the same size over 1.00, one with 183 dependencies); nothing when dpkg
// has that version installed whole (the same as dpkg orders versions).
TEST(AptPlan, TheRoomNeededIsThePackagesWithItsDependencies) {
  const launchertest::TempFolder folder;
  const std::string package = folder.Folder() + "velmora.deb", cache = "/var/cache/apt/archives/";
  launchertest::WriteFile(package, launchertest::PackageBytes("all", "Installed-Size: 1056\n"));
  using Needs = std::vector<std::pair<std::string, uint64_t>>;
  // Installed-Size counts KiB, so 1056 becomes 1081344 bytes.
  const uint64_t own = 1056 * 1024;
  // none asks nothing of either folder, and alone asks the package's size under /usr with nothing
  // for the cache. size is the answer when the trial run cannot be read: /usr only, with no cache
  // entry at all.
  const Needs none{{"/usr", 0}, {cache, 0}}, alone{{"/usr", own}, {cache, 0}}, size{{"/usr", own}};
  const std::string freed = "After this operation, 1024 kB disk space will be freed.\n";
  // The trial run (a recording's name, its text, or none: an unreadable one), what dpkg-query
  // tells.
  const std::tuple<const char*, std::string, Needs> cases[] = {
      {"plan-new", "", alone},
      {"plan-installed", "installed 1.00 1056", none},
      {"plan-upgrade", "installed 0.99 1056", alone},
      {"plan", "", {{"/usr", 427500000}, {cache, 103296816}}},
      {freed.c_str(), "installed 0.99 2056", alone},  // 0.99 takes 1000 KiB more
      {nullptr, "", size},
      {nullptr, "installed 1.00", {{"/usr", 0}}},
      {nullptr, "installed 1.0 1056", {{"/usr", 0}}},
      {nullptr, "installed 0.99", size},
      {nullptr, "installed 1:0.9 1056", size},  // a downgrade: apt-get's trial run fails
      {nullptr, "half-configured 1.00 1056", size},
      {"plan-new", "config-files 1.00 1056", alone}};  // only its configuration left
  // Versions compare as dpkg orders them. 1.0 equals 1.00, so nothing is needed, and the epoch in
  // 1:0.9 puts it above 1.00. A half-configured package still needs its size, and so does one with
  // only config-files left.
  for (const auto& [plan, installed, expected] : cases) {
    const launchertest::FakeInstaller apt("exit 0\n", "exit 0\n");
    // A plan without a newline names a recording, and one with a newline is used as apt-get's
    // output itself. nullptr gives a size with trailing letters, which ParseAptPlan refuses.
    const bool recorded = plan && std::string_view(plan).find('\n') == std::string_view::npos;
    apt.SetPlan(recorded ? launchertest::ReadFile(launchertest::AptRecordingPath(plan, "C", "out"))
                : plan   ? plan
                         : "'http://a' a 1x\n");
    // The script answers only when velmora-test is the fourth argument. When installed is empty,
    // grep . finds no line and the script exits with failure.
    launchertest::WriteRecordingScript(
        apt.Folder() / "dpkg-query", apt.Folder() / "args",
        "[ \"$4\" = velmora-test ] && echo '" + installed + "' | grep .\n");
    Needs needs;
    for (const installer::RoomNeed& need : installer::InstallNeeds(package, cache))
      needs.emplace_back(need.folder, need.bytes);
    EXPECT_EQ(expected, needs) << (plan ? plan : "no trial run") << ", " << installed;
  }
}

TEST(RoomNeed, NeedsOnOneFileSystemAddUp) {
  const launchertest::TempFolder folder;
  const std::string here = folder.Path().string(), later = here + "/not/made";
  // here exists and later is not made yet, and both lie on one file system. Two needs of a third
  // of its free space each therefore fit together.
  const uint64_t free = installer::RoomOf(here).value().free;
  EXPECT_TRUE(installer::RoomProblem({{here, free / 3}, {later, free / 3}}).empty());
  // Two needs of three fifths each, the second one byte more, pass the free space together. The
  // first problem names here.
  EXPECT_EQ(installer::FormatText(installer::kTextTooLittleRoom, here),
            installer::RoomProblem({{later, free / 5 * 3}, {here, free / 5 * 3 + 1}}).at(0));
}

}  // namespace
