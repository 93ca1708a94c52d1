/*
 * Runs InstallerWindow end to end against scripted apt-get, pkexec and dpkg-query programs that
 * FakeInstaller puts first on PATH. It checks what the window shows, which outcome it reports, and
 * which arguments reached those programs. The fixture's Install makes the package, shows a window
 * and calls Start. It then spins a local event loop until Finished or 20 s and copies the named
 * child widgets into a Shown snapshot. Tests that must act while the installer is still running
 * build their own window and poll with RunUntil instead. Each FakeInstaller restores PATH when it
 * leaves scope, so the loops make a fresh one for each case.
 */
#include "launcher/installer/InstallerWindow.h"
#include "launcher/installer/core/InstallerStrings.h"

#include "../TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using installer::InstallerWindow;
using installer::InstallOutcome;
using launcher::Privilege;
using launchertest::FakeInstaller;
using launchertest::ReadFile;
using launchertest::RunUntil;
using launchertest::ScopedEnv;
using launchertest::TempFolder;

// findChild searches all descendants and returns null when no widget has that object name. Every
// caller here dereferences the result, so the window must keep the names "step", "package",
// "reason", "log", "progress" and "close".
template <typename T>
T* Child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(QString::fromLatin1(name));
}

// What a window showed once its installer had ended.
struct Shown {
  QString step;
  QString package;
  QString packageTip;
  // isVisible is true only while the window itself is shown, so this reads the right value only
  // because Install shows the window before Start.
  bool reasonVisible = false;
  QString reason;
  // The plain text of the details box, where apt-get's and pkexec's output and errors are
  // collected.
  QString log;
  // The progress bar's value, which the pmstatus percentages drive.
  int percent = 0;
  bool closeEnabled = false;
  bool closeFocused = false;
  // Left empty when the installer did not end within Install's 20 s limit.
  std::optional<InstallOutcome> outcome;
};

// The window is kept as a member so that a test can still press Escape on it after Install
// returns. The next Install replaces it, which destroys the previous window.
class InstallerWindowTest : public ::testing::Test {
 protected:
  // Shows a window for the package, starts it and waits (running the event
  // loop) until its installer has ended. The package file is made first
  // unless `makePackage` is false.
  Shown Install(const std::string& package, Privilege privilege, bool makePackage = true) {
    // Skipped when a case wants the file missing or has written its own bytes.
    if (makePackage) MakePackage(package);
    window_ = std::make_unique<InstallerWindow>(package, privilege);
    window_->show();
    QEventLoop loop;
    // The connection is made before Start so that a Finished sent during the run is not lost.
    QObject::connect(window_.get(), &InstallerWindow::Finished, &loop, &QEventLoop::quit);
    // This bounds the wait. If it fires, the loop quits and the EXPECT below reports that the
    // installer never ended.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    window_->Start();
    // Start can settle the outcome before the loop runs, for example when a file is refused
    // without launching anything. Calling exec then would only wait out the 20 s timer.
    if (!window_->Outcome()) loop.exec();
    EXPECT_TRUE(window_->Outcome()) << "the installer never ended";
    Shown shown;
    shown.step = Child<QLabel>(window_.get(), "step")->text();
    shown.package = Child<QLabel>(window_.get(), "package")->text();
    shown.packageTip = Child<QLabel>(window_.get(), "package")->toolTip();
    auto* reason = Child<QPlainTextEdit>(window_.get(), "reason");
    shown.reasonVisible = reason->isVisible();
    shown.reason = reason->toPlainText();
    shown.log = Child<QPlainTextEdit>(window_.get(), "log")->toPlainText();
    // Read after the end, so an install that succeeded should show 100 here.
    shown.percent = Child<QProgressBar>(window_.get(), "progress")->value();
    auto* close = Child<QPushButton>(window_.get(), "close");
    shown.closeEnabled = close->isEnabled();
    shown.closeFocused = close->hasFocus();
    shown.outcome = window_->Outcome();
    return shown;
  }

  // A small whole package, or one cut short behind its archive's header.
  static void MakePackage(const std::string& package, bool cut = false) {
    // Made absolute against the current folder, so a relative path such as "sub dir/x.deb" gets
    // its folders created where the window will look for it.
    const std::filesystem::path path = std::filesystem::absolute(package);
    std::filesystem::create_directories(path.parent_path());
    const std::string& bytes = launchertest::PackageBytes();
    // PackageBytes returns a cached whole package. A cut copy of N bytes keeps only the first N -
    // 200, which leaves a file that starts like a package but cannot be read to the end.
    launchertest::WriteFile(path, cut ? bytes.substr(0, bytes.size() - 200) : bytes);
  }

  static void PressEscape(QWidget* window) {
    // sendEvent delivers the event synchronously, so whatever the window does on Escape has
    // already happened when this returns. The tests check visibility right after the call.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
  }

  // Declared before window_, so the window is destroyed before the folder holding its package is
  // removed.
  TempFolder folder_;
  std::unique_ptr<InstallerWindow> window_;
};

TEST_F(InstallerWindowTest, ASuccessShowsTheProgressAndEndsInstalled) {
  // The first script line strips "pid (comm) " from /proc/$$/stat. That leaves $3 as the process
  // group, $4 as the session and $5 as the terminal number. It prints 1 where the shell leads each
  // of them, then the terminal and where its standard input points. The expected "1 1 0 /dev/null"
  // means it leads both, has no terminal and reads from /dev/null.
  FakeInstaller apt(
      "read -r s < /proc/$$/stat; set -- ${s#*) }\necho $(($3 == $$)) $(($4 == $$)) $5 "
      "$(readlink /proc/$$/fd/0) > '$FAKE_FOLDER/session'\n"
      "echo 'Reading package lists...'\n"
      "echo 'pmstatus:velmora:amd64:50.0000:Unpacking velmora (amd64)'\n"
      "echo 'N: Download is performed unsandboxed as root' >&2\n"
      "echo 'Setting up velmora (1.00) ...'\nexit 0\n",
      "exec \"$@\"\n");
  const std::string package = folder_.Folder() + "velmora_1.00_amd64.deb";
  // Both privileges share one FakeInstaller, and each run overwrites apt-get's records. The pkexec
  // record is deleted at the end of each pass so that Elevated() reflects only the pass being
  // checked.
  for (Privilege privilege : {Privilege::Root, Privilege::User}) {
    SCOPED_TRACE(privilege == Privilege::Root ? "root" : "user");
    const Shown shown = Install(package, privilege);
    ASSERT_TRUE(shown.outcome);
    EXPECT_EQ(InstallOutcome::Kind::Installed, shown.outcome->kind);
    EXPECT_EQ(0, shown.outcome->exitStatus);
    EXPECT_EQ(QStringLiteral("velmora_1.00_amd64.deb"), shown.package);
    EXPECT_EQ(QStringLiteral("インストールが完了しました。"), shown.step);
    EXPECT_EQ(100, shown.percent);
    EXPECT_FALSE(shown.reasonVisible);
    // apt-get's output and errors, without its status lines.
    EXPECT_TRUE(shown.log.contains(QStringLiteral("Reading package lists...")));
    EXPECT_TRUE(shown.log.contains(QStringLiteral("Setting up velmora (1.00) ...")));
    EXPECT_TRUE(shown.log.contains(QStringLiteral("N: Download is performed")));
    // Status lines move the step and the bar instead of appearing in the details.
    EXPECT_FALSE(shown.log.contains(QStringLiteral("pmstatus")));
    EXPECT_TRUE(shown.closeEnabled);
    EXPECT_TRUE(shown.closeFocused);
    // Non-interactive, the status lines on the output, a busy package system waited for.
    const std::string wait = privilege == Privilege::Root ? "300" : "0";  // else the window waits
    EXPECT_EQ((std::vector<std::string>{"install", "--yes", "-o", "APT::Status-Fd=1", "-o",
                                        "DPkg::Lock::Timeout=" + wait, package}),
              apt.Args());
    // Leading its session and process group, with no terminal for pkexec to ask on.
    EXPECT_EQ("1 1 0 /dev/null\n", ReadFile(apt.Folder() / "session"));
    // As root the window sets the front end (pkexec would clear it).
    if (privilege == Privilege::Root) {
      EXPECT_EQ("noninteractive", apt.Frontend());
    }
    // pkexec is started only for a user. Root runs apt-get directly.
    EXPECT_EQ(privilege == Privilege::User, apt.Elevated());
    // Escape closes the window once the installer has ended.
    PressEscape(window_.get());
    EXPECT_FALSE(window_->isVisible());
    // Escape rejects the dialog once the installer has ended.
    EXPECT_EQ(QDialog::Rejected, window_->result());
    // Removes only the record of pkexec's arguments. The pkexec script itself stays.
    apt.Remove("pkexec.args");
  }
}

// Each case prepares the package file, apt-get's script and a dpkg-query answer. It then compares
// the kind, exit status, step text and reason. In the expected reason, FormatText puts the package
// path in place of %1.
TEST_F(InstallerWindowTest, TheOutcomeNamesItsCause) {
  enum class File { Package, Missing, NotAPackage, Cut, OtherArchitecture, Older };
  const std::string failed = "インストールに失敗しました。";
  // native is this computer's architecture. other is one that dpkg here accepts neither as its own
  // nor as foreign.
  const auto [native, other] = launchertest::Architectures();
  struct Case {
    const char* what;
    Privilege privilege;
    File file;
    std::string aptGet;
    InstallOutcome::Kind kind;
    int status;
    std::string step;
    std::string reason;  // "%1" stands for the package path
  };
  // The cases with NotStarted and status 127 are refused by the window's own checks before apt-get
  // starts. In those cases apt-get's "exit 0" script is never run.
  const Case cases[] = {
      {"apt-get's own error", Privilege::Root, File::Package,
       "echo 'Reading package lists...'\necho 'W: a warning' >&2\n"
       "echo 'E: Could not get lock /var/lib/dpkg/lock-frontend' >&2\nexit 100\n",
       InstallOutcome::Kind::Failed, 100, failed,
       "E: Could not get lock /var/lib/dpkg/lock-frontend"},
      {"a full disk", Privilege::User, File::Package, launchertest::kDpkgFindsTheDiskFull,
       InstallOutcome::Kind::Failed, 100, failed,
       "ディスクがいっぱいのため、/usr/libexec/velmora にパッケージを展開できませんでした。\n"
       "不要なファイルを削除して空き領域を作ってから、もう一度インストールしてください。"},
      {"a package built for another architecture", Privilege::User, File::OtherArchitecture,
       "exit 0\n", InstallOutcome::Kind::NotStarted, 127, "インストールを開始できませんでした。",
       "このパッケージは " + other + " 用のため、このコンピュータ (" + native +
           ") にはインストールできません。"},
      {"a dependency that cannot be installed", Privilege::User, File::Package,
       "echo 'The following packages have unmet dependencies:'\n"
       "echo ' velmora : Depends: libfoo1 (>= 2) but it is not installable'\n"
       "echo 'E: Unable to correct problems, you have held broken packages.' >&2\nexit 100\n",
       InstallOutcome::Kind::Failed, 100, failed,
       "必要なパッケージ libfoo1 (>= 2) をインストールできません。"},
      {"installed already", Privilege::User, File::Package,
       "echo 'velmora is already the newest version (1.00).'\n"
       "echo '0 upgraded, 0 newly installed, 0 to remove and 0 not upgraded.'\n",
       InstallOutcome::Kind::AlreadyInstalled, 0,
       "velmora (バージョン 1.00) はすでにインストールされています。", ""},
      {"a file apt-get cannot take", Privilege::Root, File::Package,
       "echo \"E: Unsupported file $7 given on commandline\" >&2\nexit 100\n",
       InstallOutcome::Kind::Failed, 100, failed, "パッケージファイル %1 を読み込めません。"},
      {"a file whose members apt-get cannot read", Privilege::User, File::Package,
       "echo 'E: 不正なアーカイブメンバーヘッダ' >&2\n"
       "echo \"E: Could not read meta data from $7\" >&2\n"
       "echo 'E: The package lists or status file could not be parsed or opened.' >&2\nexit 100\n",
       InstallOutcome::Kind::Failed, 100, failed,
       "パッケージファイル %1 が壊れています。もう一度コピーしてください。"},
      {"a package cut short", Privilege::User, File::Cut, "exit 0\n",
       InstallOutcome::Kind::NotStarted, 127, "インストールを開始できませんでした。",
       "パッケージファイル %1 が壊れています。もう一度コピーしてください。"},
      {"no package file", Privilege::User, File::Missing, "exit 0\n",
       InstallOutcome::Kind::NotStarted, 127, "インストールを開始できませんでした。",
       "パッケージファイル %1 が見つかりません。"},
      {"no package in the file", Privilege::User, File::NotAPackage, "exit 0\n",
       InstallOutcome::Kind::NotStarted, 127, "インストールを開始できませんでした。",
       "%1 は Debian パッケージのファイルではありません。"},
      // 1.00 with 1:0.9 installed, newer as dpkg orders versions (other rows: 0.99, upgraded).
      {"an older version than the one installed", Privilege::User, File::Older, "exit 0\n",
       InstallOutcome::Kind::NotStarted, 127, "インストールを開始できませんでした。",
       "このパッケージのバージョン 1.00 は、インストールされているバージョン 1:0.9 "
       "より古いため、インストールできません。\n古いバージョンを使うには、インストールされている"
       "新しいバージョンを先に削除してから、もう一度インストールしてください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInstaller apt(c.aptGet, "exec \"$@\"\n");
    const std::string package = folder_.Folder() + "velmora_1.00_amd64.deb";
    // All cases share one path, so the previous case's file is removed first. For File::Missing it
    // stays absent.
    std::filesystem::remove_all(package);
    // A file that is not a Debian archive at all.
    if (c.file == File::NotAPackage) launchertest::WriteFile(package, "<html>\n");
    if (c.file == File::Cut) MakePackage(package, true);
    if (c.file == File::OtherArchitecture)
      launchertest::WriteFile(package, launchertest::PackageBytes(other));
    // A normal 1.00 package. Only dpkg-query's answer below makes it older than the installed one.
    if (c.file == File::Older) MakePackage(package);
    // A script named dpkg-query in the first PATH folder, which records its arguments to "query".
    // It answers "installed" with 0.99 in every case except File::Older, where it answers 1:0.9.
    launchertest::WriteRecordingScript(
        apt.Folder() / "dpkg-query", apt.Folder() / "query",
        std::string("echo 'installed ") + (c.file == File::Older ? "1:0.9" : "0.99") + " 4'\n");
    // Install makes the package only for File::Package, since the other cases wrote their file
    // above or want none.
    const Shown shown = Install(package, c.privilege, c.file == File::Package);
    ASSERT_TRUE(shown.outcome);
    EXPECT_EQ(c.kind, shown.outcome->kind);
    EXPECT_EQ(c.status, shown.outcome->exitStatus);
    EXPECT_EQ(c.step, shown.step.toStdString());
    // The reason box is visible exactly when a reason is expected. An empty reason, as for
    // "installed already", keeps it hidden.
    EXPECT_EQ(!c.reason.empty(), shown.reasonVisible);
    EXPECT_EQ(installer::FormatText(c.reason, package), shown.reason.toStdString());
    // What apt-get or the archive reader said stays in the details.
    if (c.reason.find("壊れて") != std::string::npos) {
      EXPECT_TRUE(shown.log.contains(c.file == File::Cut ? QStringLiteral("dpkg-deb: error")
                                                         : QStringLiteral("Could not read meta")))
          << shown.log.toStdString();
    }
    // Nothing is started, and no password asked for, for a file that is no
    // package for this computer.
    EXPECT_EQ(c.file == File::Package, apt.Ran());
    // A password is asked for only when the file passes every check and the user is not root.
    EXPECT_EQ(c.file == File::Package && c.privilege == Privilege::User, apt.Elevated());
    // Among these cases only an installation that was already done shows a full bar. Failures
    // leave it short of 100.
    EXPECT_EQ(c.kind == InstallOutcome::Kind::AlreadyInstalled, shown.percent == 100);
    EXPECT_TRUE(shown.closeEnabled);
    // Focus on Close is checked only for files that reached apt-get.
    if (c.file == File::Package) {
      EXPECT_TRUE(shown.closeFocused);
    }
  }
}

// The same exit status can lead to different reasons: 127 with a plain "Not authorized" means a
// rejected password. 127 after an agent-helper error, or with no agent or terminal, gets the
// no-agent reason. So the window reads pkexec's messages, not the status alone. None of these
// scripts run their arguments, so apt-get never starts.
TEST_F(InstallerWindowTest, PkexecsEndsAreTold) {
  const QString useSudo = QStringLiteral(
      "認証エージェントの動くデスクトップで開くか、端末から sudo で root として実行してください。");
  const QString failed = QStringLiteral("インストールに失敗しました。");
  const QString noAgent =
      QStringLiteral("管理者のパスワードを尋ねられる認証エージェント (polkit) がありません。\n") +
      useSudo;
  struct Case {
    const char* what;
    std::string pkexec;
    InstallOutcome::Kind kind;
    int status;
    QString step;
    QString reason;
  };
  const Case cases[] = {
      {"prompt dismissed",
       "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n",
       InstallOutcome::Kind::Cancelled, 126, QStringLiteral("インストールは取り消されました。"),
       QStringLiteral("パスワードの入力画面が閉じられたため、何もインストールしていません。")},
      {"no polkit authority",
       "echo 'Error getting authority: Error initializing authority: Could not connect: No such "
       "file or directory' >&2\nexit 127\n",
       InstallOutcome::Kind::Failed, 127, QStringLiteral("インストールに失敗しました。"),
       QStringLiteral("管理者の認証を行う polkit が動いていません。\n") + useSudo},
      {"no authentication agent",
       "echo 'Error executing command as another user: No authentication agent found.' >&2\n"
       "exit 127\n",
       InstallOutcome::Kind::Failed, 127, failed, noAgent},
      // pkexec's own agent, on a controlling terminal there is none of.
      {"no controlling terminal",
       "echo \"Error creating textual authentication agent: Error opening current controlling "
       "terminal for the process (\\`/dev/tty'): No such device or address\" >&2\nexit 127\n",
       InstallOutcome::Kind::Failed, 127, failed, noAgent},
      // An agent whose helper fails; pkexec then says it was not authorised.
      {"an agent that fails",
       "echo 'polkit-agent-helper-1: error response to PolicyKit daemon: GDBus.Error:org."
       "freedesktop.PolicyKit1.Error.Failed: No session for cookie' >&2\n"
       "echo '==== AUTHENTICATION FAILED ====' >&2\n"
       "echo 'Error executing command as another user: Not authorized' >&2\n"
       "printf '\\nThis incident has been reported.\\n' >&2\nexit 127\n",
       InstallOutcome::Kind::Failed, 127, failed, noAgent},
      {"not authorised",
       "echo 'Error executing command as another user: Not authorized' >&2\n"
       "printf '\\nThis incident has been reported.\\n' >&2\nexit 127\n",
       InstallOutcome::Kind::Failed, 127, QStringLiteral("インストールに失敗しました。"),
       QStringLiteral("パスワードが受け付けられませんでした。\nこのコンピュータを管理できるユー"
                      "ザー (通常はご自分) のパスワードを入力してください。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInstaller apt("exit 0\n", c.pkexec);
    // Install makes this package, so only pkexec's answer differs between cases.
    const Shown shown = Install(folder_.Folder() + "velmora.deb", Privilege::User);
    ASSERT_TRUE(shown.outcome);
    EXPECT_EQ(c.kind, shown.outcome->kind);
    EXPECT_EQ(c.status, shown.outcome->exitStatus);
    EXPECT_EQ(c.step, shown.step);
    // Every case here has a reason, so the box must be visible in each.
    EXPECT_EQ(!c.reason.isEmpty(), shown.reasonVisible);
    EXPECT_EQ(c.reason, shown.reason);
    // pkexec's own words stay in the details.
    if (!c.reason.isEmpty()) {
      EXPECT_TRUE(shown.log.contains(QStringLiteral("Error "))) << shown.log.toStdString();
    }
    EXPECT_FALSE(apt.Ran());
  }
}

TEST_F(InstallerWindowTest, APathWithBlanksAndJapaneseReachesAptGetWhole) {
  FakeInstaller apt("exit 0\n", "exec \"$@\"\n");
  // The name holds blanks, double quotes and Japanese, inside a subfolder that MakePackage
  // creates.
  const std::string utf8 = folder_.Folder() + "my setup/\"q\" パッケージ 1.00.deb";
  // The same name in code page 932, as a folder copied from the original
  // platform may have it: passed on byte for byte, shown as text.
  const std::string cp932 = folder_.Folder() +
                            "\x83p\x83"
                            "b\x83P\x81[\x83W.deb";
  const std::pair<std::string, QString> cases[] = {
      {utf8, QStringLiteral("\"q\" パッケージ 1.00.deb")},
      {cp932, QStringLiteral("パッケージ.deb")},
  };
  // The last apt-get argument must equal the path byte for byte, while the window shows only the
  // file name.
  for (const auto& [package, name] : cases) {
    const Shown shown = Install(package, Privilege::User);
    ASSERT_TRUE(shown.outcome);
    EXPECT_EQ(InstallOutcome::Kind::Installed, shown.outcome->kind);
    EXPECT_EQ(name, shown.package);
    ASSERT_FALSE(apt.Args().empty());
    EXPECT_EQ(package, apt.Args().back());
  }

  // A relative path is taken from the current folder.
  const auto old = std::filesystem::current_path();
  // Install's MakePackage creates "sub dir" under this folder, and the window turns the relative
  // path into an absolute one from here.
  std::filesystem::current_path(folder_.Path());
  const Shown relative = Install("sub dir/x.deb", Privilege::Root);
  std::filesystem::current_path(old);
  ASSERT_FALSE(apt.Args().empty());
  // The current folder is reported with symbolic links resolved, so the expected path is built
  // from canonical().
  EXPECT_EQ(std::filesystem::canonical(folder_.Path()).string() + "/sub dir/x.deb",
            apt.Args().back());

  // A very long name is shortened in the middle, and whole in the tool tip.
  const std::string longName = std::string(300, 'a') + "_1.00_amd64.deb";
  const Shown shortened = Install(folder_.Folder() + longName, Privilege::Root);
  EXPECT_LT(shortened.package.size(), int(longName.size()));
  // The end of the name, with its architecture and extension, survives the shortening.
  EXPECT_TRUE(shortened.package.endsWith(QStringLiteral("amd64.deb")));
  EXPECT_EQ(QString::fromStdString(longName), shortened.packageTip);
}

TEST_F(InstallerWindowTest, WhileAptRunsTheWindowAnswersButDoesNotClose) {
  FakeInstaller apt(
      "echo 'pmstatus:velmora:30:Unpacking velmora'\n"
      "sleep 1\necho 'pmstatus:velmora:60:Setting up velmora'\nexit 0\n",
      "exec \"$@\"\n");
  MakePackage(folder_.Folder() + "velmora.deb");
  InstallerWindow window(folder_.Folder() + "velmora.deb", Privilege::Root);
  window.show();
  window.Start();
  // While apt-get runs Close is disabled, and it is enabled again at the end.
  auto* close = Child<QPushButton>(&window, "close");
  auto* step = Child<QLabel>(&window, "step");
  auto* bar = Child<QProgressBar>(&window, "progress");
  // The event loop keeps running while apt-get does: timers fire, the first
  // status line shows, and Escape and closing leave the window open.
  int ticks = 0;
  QTimer timer;
  // ticks counts how often the timer fires. With apt-get sleeping for a second, more than 20 ticks
  // shows that the loop was not blocked.
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  bool sawFirstStep = false;
  QElapsedTimer clock;
  clock.start();
  // Running() turns false once apt-get has ended. The 20 s bound keeps a stuck run from hanging
  // the test.
  while (window.Running() && clock.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The step shows the text after the percentage in "pmstatus:velmora:30:Unpacking velmora", and
    // the bar shows the 30.
    if (step->text() == QStringLiteral("Unpacking velmora")) {
      sawFirstStep = true;
      EXPECT_EQ(30, bar->value());
      EXPECT_FALSE(close->isEnabled());
      PressEscape(&window);
      // Neither Escape nor close() may hide the window while apt-get runs.
      window.close();
      EXPECT_TRUE(window.isVisible());
    }
  }
  EXPECT_TRUE(sawFirstStep);
  EXPECT_GT(ticks, 20);
  ASSERT_TRUE(window.Outcome());
  EXPECT_EQ(InstallOutcome::Kind::Installed, window.Outcome()->kind);
  // Ending the installer does not close the window. The user must close it.
  EXPECT_TRUE(window.isVisible());
  // Closing now works.
  close->click();
  EXPECT_FALSE(window.isVisible());
}

// There are three waits: a lock the test holds and the window watches, pkexec's password prompt,
// and apt-get's own wait for a lock. Each is either closed, released or left to time out.
TEST_F(InstallerWindowTest, AWaitEndsWhenTheWindowClosesOrTheOtherProgramLetsGo) {
  const std::string_view waiting = installer::kTextWaitingForLock;
  const std::string_view prompt = installer::kTextWaitingForPassword;
  const std::string aptWaits = launchertest::kAptWaitsForTheLock;
  // A program the stand-in started sleeps on.
  const std::string sleeps = "sleep 30 &\necho $! > '$FAKE_FOLDER/sleep'\nwait $!\n";
  enum class Act { Close, Release, Nothing };
  using K = InstallOutcome::Kind;
  using P = Privilege;
  struct Case {
    const char* what;
    P privilege;
    std::string aptGet;
    std::string pkexec;  // before it runs apt-get
    bool locked;         // by the test, before the start
    std::string_view step;
    Act act;
    K kind;
  };
  // Act::Nothing gets a one-second watch limit, so the "in vain" case times out to NotStarted with
  // the busy reason. The other cases get 20 s.
  const Case cases[] = {
      {"another's lock, closed", P::User, "", "", true, waiting, Act::Close, K::Cancelled},
      {"another's lock let go", P::User, "", "", true, waiting, Act::Release, K::Installed},
      {"another's lock, in vain", P::User, "", "", true, waiting, Act::Nothing, K::NotStarted},
      {"the password prompt, closed", P::User, "", sleeps, false, prompt, Act::Close, K::Cancelled},
      {"apt-get's wait, as root", P::Root, aptWaits + sleeps, "", false, waiting, Act::Close,
       K::Cancelled},
      // Through pkexec apt-get runs as root, which the window cannot end.
      {"apt-get's wait, via pkexec", P::User, aptWaits + "sleep 1\n", "", false, waiting,
       Act::Close, K::Installed},
  };
  const std::string package = folder_.Folder() + "velmora.deb";
  MakePackage(package);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // pkexec's case text runs before it execs apt-get, so "sleeps" here models a prompt that is
    // still open.
    FakeInstaller apt(c.aptGet, c.pkexec + "exec \"$@\"\n");
    // The lock is held in every case but watched only when c.locked. The count constructor makes a
    // list of zero or one path.
    launchertest::HeldLock lock(folder_.Path() / "lock");
    const auto sleeper = apt.Folder() / "sleep";
    InstallerWindow window(package, c.privilege);
    window.WatchLocks(std::vector<std::string>(c.locked, folder_.Folder() + "lock"),
                      std::chrono::milliseconds(c.act == Act::Nothing ? 1000 : 20000));
    window.show();
    window.Start();
    // Waits for the expected wait text. When a sleeper is used, it also waits until its pid file
    // is written, so the later /proc check has a pid.
    ASSERT_TRUE(RunUntil([&] {
      return Child<QLabel>(&window, "step")->text().toStdString() == c.step &&
             ((c.aptGet + c.pkexec).find(sleeps) == std::string::npos || ReadFile(sleeper) != "");
    }));
    // Close is usable while the window itself waits for the test's lock, or when the wait can be
    // cancelled. Through pkexec apt-get's wait leaves it disabled.
    EXPECT_EQ(c.locked || c.kind == K::Cancelled,
              Child<QPushButton>(&window, "close")->isEnabled());
    if (c.act == Act::Close) PressEscape(&window);
    if (c.act == Act::Release) lock.Release();
    ASSERT_TRUE(RunUntil([&] { return window.Outcome().has_value(); }));
    EXPECT_EQ(c.kind, window.Outcome()->kind);
    // Only a cancel closes the window. The other outcomes leave it shown.
    EXPECT_EQ(c.kind != K::Cancelled, window.isVisible());
    // As root apt-get starts and waits itself. Through pkexec it starts only once the lock is
    // free.
    EXPECT_EQ(c.kind == K::Installed || c.privilege == P::Root, apt.Ran());
    if (c.kind == K::NotStarted) {
      EXPECT_EQ(installer::kTextPackageSystemBusy, window.Outcome()->reason.at(0));
    }
    // Closed: the whole process group has ended, down to what it started (a
    // zombie, or a process gone, has no command line).
    const std::string line = "/proc/" + std::to_string(std::atoi(ReadFile(sleeper).c_str()));
    EXPECT_TRUE(c.kind != K::Cancelled ||
                RunUntil([&] { return ReadFile(line + "/cmdline") == ""; }));
  }
}

// apt-get exits at once, but the sleep it leaves behind keeps its output open for 30 s. The window
// must end on apt-get's exit, not on the end of its output, so the whole run must take less than
// 15 s.
TEST_F(InstallerWindowTest, AProgramLeftRunningDoesNotHoldTheWindow) {
  // apt-get ends at once but leaves a program behind that holds its output
  // open for longer than the test waits.
  FakeInstaller apt("echo done\nsleep 30 &\necho $! > '$FAKE_FOLDER/left'\nexit 0\n",
                    "exec \"$@\"\n");
  const auto start = std::chrono::steady_clock::now();
  const Shown shown = Install(folder_.Folder() + "velmora.deb", Privilege::Root);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  ASSERT_TRUE(shown.outcome);
  EXPECT_EQ(InstallOutcome::Kind::Installed, shown.outcome->kind);
  EXPECT_TRUE(shown.log.contains(QStringLiteral("done")));
  const int left = std::atoi(launchertest::ReadFile(apt.Folder() / "left").c_str());
  // Ends the program left behind so that it does not outlive the test.
  if (left > 0) ::kill(left, SIGTERM);
}

TEST_F(InstallerWindowTest, AMissingPkexecOrAptGetIsAFailureWithItsReason) {
  {
    SCOPED_TRACE("no pkexec");
    FakeInstaller apt("exit 0\n", "exit 0\n");
    apt.Remove("pkexec");
    // PATH is limited to the scripts' folder, so the removed program cannot be found in /usr/bin
    // either. This ScopedEnv is destroyed first, which restores FakeInstaller's PATH before
    // FakeInstaller restores the original.
    ScopedEnv path("PATH", apt.Folder().string());
    const Shown shown = Install(folder_.Folder() + "velmora.deb", Privilege::User);
    ASSERT_TRUE(shown.outcome);
    // A missing pkexec is found before anything runs, so the outcome is NotStarted. A missing
    // apt-get as root is a Failed run, and both report status 127.
    EXPECT_EQ(InstallOutcome::Kind::NotStarted, shown.outcome->kind);
    EXPECT_EQ(127, shown.outcome->exitStatus);
    EXPECT_EQ(QStringLiteral("インストールを開始できませんでした。"), shown.step);
    EXPECT_TRUE(shown.reason.startsWith(
        QStringLiteral("管理者の認証を行う pkexec がインストールされていません。\n")));
    EXPECT_TRUE(shown.closeEnabled);
  }
  {
    SCOPED_TRACE("no apt-get");
    FakeInstaller apt("exit 0\n", "exit 0\n");
    apt.Remove("apt-get");
    ScopedEnv path("PATH", apt.Folder().string());
    const Shown shown = Install(folder_.Folder() + "velmora.deb", Privilege::Root);
    ASSERT_TRUE(shown.outcome);
    EXPECT_EQ(InstallOutcome::Kind::Failed, shown.outcome->kind);
    EXPECT_EQ(127, shown.outcome->exitStatus);
    EXPECT_TRUE(shown.reason.contains(QStringLiteral("apt-get"))) << shown.reason.toStdString();
  }
}

TEST_F(InstallerWindowTest, APackageThatCannotFitIsRefusedBeforeThePassword) {
  FakeInstaller apt("exit 0\n", "exec \"$@\"\n");
  // The trial run with --print-uris answers from this plan file. It lists one download of
  // 9000000000000000000 bytes, which the reason shows as 9000 PB, counting 10^15 bytes to a
  // petabyte.
  apt.SetPlan("'http://a/libhuge1.deb' libhuge1.deb 9000000000000000000 MD5Sum:x\n");
  const Shown shown = Install(folder_.Folder() + "velmora.deb", Privilege::User);
  EXPECT_EQ(InstallOutcome::Kind::NotStarted, shown.outcome->kind);
  EXPECT_TRUE(shown.reason.startsWith(QStringLiteral(
      "/var/cache/apt/archives/ のあるディスクの空き領域が足りないため、インストールできません。\n"
      "必要な領域: 9000 PB、空き領域: ")))
      << shown.reason.toStdString();
  // The space check comes before pkexec, so no password is asked for.
  EXPECT_FALSE(apt.Elevated());
}

// Through pkexec apt-get does not wait for a lock taken while the password was
// asked: the window waits, closable, and starts again once it is let go.
TEST_F(InstallerWindowTest, ALockTakenDuringThePasswordIsWaitedForByTheWindow) {
  MakePackage(folder_.Folder() + "velmora.deb");
  for (bool close : {true, false}) {
    // The first run takes the "taken" lock through a background flock that holds it for 30 s, then
    // replays the recorded pkexec lock failure. flock creates the file, so a later run skips the
    // whole block and succeeds. Each run appends "run" to "runs".
    FakeInstaller apt(
        "echo run >> '$FAKE_FOLDER/runs'\nif [ ! -e '$FAKE_FOLDER/taken' ]; then\n"
        "flock -o '$FAKE_FOLDER/taken' sleep 30 >/dev/null 2>&1 & echo $! > '$FAKE_FOLDER/holder'\n"
        "sleep 0.5\n" +
            launchertest::AptRecording("lock-pkexec", "en") + "fi\n",
        "exec \"$@\"\n");
    InstallerWindow window(folder_.Folder() + "velmora.deb", Privilege::User);
    // The window watches the file the flock holds. It waits on it after the first run fails and
    // starts apt-get again once the lock is free.
    window.WatchLocks({(apt.Folder() / "taken").string()}, std::chrono::milliseconds(20000));
    window.show();
    window.Start();
    ASSERT_TRUE(RunUntil([&] {
      return Child<QLabel>(&window, "step")->text().toStdString() == installer::kTextWaitingForLock;
    }));
    const int holder = std::atoi(ReadFile(apt.Folder() / "holder").c_str());
    if (close) PressEscape(&window);
    // Ending the holder releases the lock, which lets the window start apt-get a second time.
    if (!close) ::kill(holder, SIGTERM);
    ASSERT_TRUE(RunUntil([&] { return window.Outcome().has_value(); }));
    EXPECT_EQ(close ? InstallOutcome::Kind::Cancelled : InstallOutcome::Kind::Installed,
              window.Outcome()->kind);
    // A cancel leaves one run. A release leads to a second run that installs.
    EXPECT_EQ(close ? "run\n" : "run\nrun\n", ReadFile(apt.Folder() / "runs"));
    ::kill(holder, SIGTERM);
  }
}

}  // namespace
