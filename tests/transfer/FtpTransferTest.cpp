// The FTP session against real servers started on 127.0.0.1: vsftpd and
// pyftpdlib, with dante, microsocks and a SOCKS 4A proxy of our own between.
// The log lines are checked, and the commands each server received.

#include "TestServers.h"
#include "TestSupport.h"
#include "transfer/CurlErrorText.h"
#include "transfer/CurlFtpClient.h"
#include "transfer/KnownHosts.h"
#include "transfer/SiteTransfer.h"
#include "transfer/SessionPool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <thread>

namespace {

class FtpTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ftp.setTimeouts(10, 10);
        transfer = std::make_unique<SiteTransfer>(
            staging.path(), [this](const QString &line) { lines << line; }, &ftp);
    }
    QString stage(const QString &name, const QByteArray &bytes)
    {
        QFile file(staging.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    static UploadRow site(int port, const QString &directory, const QString &login = QStringLiteral("anonymous"),
                          const QString &password = QStringLiteral("x"),
                          const QString &host = QStringLiteral("127.0.0.1"))
    {
        return TransferTestSupport::ftpSite(host, port, directory, login, password);
    }
    static QByteArray read(const QString &path) { return TransferTestSupport::readFile(path); }
    // The commands after the login and the first directory change.
    static QStringList without(const QStringList &commands, const QStringList &drop)
    {
        QStringList kept;
        for (const QString &c : commands)
            if (!drop.contains(c.section(u' ', 0, 0)))
                kept << c;
        return kept;
    }
    void setFirewall(bool passive, FirewallSettings::Socks socks = FirewallSettings::Socks::None, int port = 0,
                     const QString &user = QString(), const QString &password = QString())
    {
        FirewallSettings f;
        f.passive = passive;
        f.socks = socks;
        f.host = QStringLiteral("127.0.0.1");
        f.port = port;
        f.authentication = !user.isEmpty();
        f.user = user;
        f.password = password;
        ftp.setFirewall(f);
    }

    QTemporaryDir staging;
    QStringList lines;
    CurlFtpClient ftp;
    std::unique_ptr<SiteTransfer> transfer;
    PendingLists none;
};

} // namespace

TEST_F(FtpTransferTest, TwoUploadsOnOneHostShareTheSession)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    const QString page = stage(QStringLiteral("index.html"), "<p>today</p>");
    transfer->SendUpload(site(server.port(), QStringLiteral("/www/log")), QStringLiteral("index.html"), true, none);
    stage(QStringLiteral("archive.html"), "<p>index</p>");
    transfer->SendUpload(site(server.port(), QStringLiteral("www")), QStringLiteral("archive.html"), true, none);
    transfer->EndSession(true);

    EXPECT_EQ(lines,
              QStringList({"Connecting to Site 127.0.0.1", "Connected", "Current directory /", "New directory /www/log",
                           "Going up one ...", "Going up one ...", "Transferring file " + page,
                           "Current directory /www/log", "New directory www", "Going up one ...",
                           "Transferring file " + staging.filePath("archive.html"), "Exiting site 127.0.0.1"}));
    EXPECT_EQ(read(server.root() + "/www/log/index.html"), "<p>today</p>");
    EXPECT_EQ(read(server.root() + "/www/archive.html"), "<p>index</p>");
    const QStringList commands = server.commands();
    EXPECT_EQ(commands.count(QStringLiteral("USER anonymous")), 1);
    EXPECT_TRUE(commands.contains(QStringLiteral("CWD /www/log")));
    EXPECT_TRUE(commands.contains(QStringLiteral("CWD /www")));
    EXPECT_TRUE(commands.contains(QStringLiteral("STOR .index.html.wren-part")));
    EXPECT_TRUE(commands.contains(QStringLiteral("RNTO index.html")));
    EXPECT_EQ(commands.count(QStringLiteral("TYPE I")), 1) << "the binary type is set once, before the first file";
    EXPECT_FALSE(commands.contains(QStringLiteral("SYST"))) << "the system's name tells nothing Wren uses";
    EXPECT_TRUE(commands.filter(QStringLiteral("PORT ")).size() == 2) << "active mode by default";
    EXPECT_TRUE(commands.filter(QStringLiteral("PASV")).isEmpty());
    EXPECT_EQ(transfer->failures(), 0);
}

TEST_F(FtpTransferTest, PassiveModeCountsFromTheNextFile)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("a.html"), "a");
    stage(QStringLiteral("b.html"), "b");
    transfer->SendUpload(site(server.port(), QStringLiteral("/www")), QStringLiteral("a.html"), false, none);
    setFirewall(true);
    transfer->SendUpload(site(server.port(), QStringLiteral("/www")), QStringLiteral("b.html"), false, none);
    const QStringList commands =
        without(server.commands(), {"USER", "PWD", "TYPE", "SYST", "CDUP", "CWD", "SIZE", "RNFR", "RNTO"});
    EXPECT_EQ(commands.size(), 4) << commands.join(u'|').toStdString();
    EXPECT_TRUE(commands.value(0).startsWith(QStringLiteral("PORT ")));
    EXPECT_EQ(commands.value(1), QStringLiteral("STOR .a.html.wren-part"));
    EXPECT_EQ(commands.value(2), QStringLiteral("PASV"));
    EXPECT_EQ(commands.value(3), QStringLiteral("STOR .b.html.wren-part"));
    EXPECT_EQ(read(server.root() + "/www/b.html"), "b");
}

TEST_F(FtpTransferTest, DirectoryChangesFollowTheLevelsOfTheNewDirectory)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(transfer->ConnectSite("127.0.0.1", "anonymous", server.port(), "x"));
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/www/log"));
    const qsizetype before = server.commands().size();

    // The trailing "/" counts: /www/log/ differs from /www/log, three levels.
    lines.clear();
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/www/log/"));
    EXPECT_EQ(lines, QStringList({"Current directory /www/log", "New directory /www/log/", "Going up one ...",
                                  "Going up one ...", "Going up one ..."}));
    // The session knows where its own commands took it: no PWD.
    EXPECT_EQ(server.commands().mid(before), QStringList({"CDUP", "CDUP", "CDUP", "CWD /www/log/"}));

    // The same directory in other letters: nothing is sent.
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/www"));
    const qsizetype middle = server.commands().size();
    lines.clear();
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/WWW"));
    EXPECT_EQ(lines, QStringList({"Current directory /www", "New directory /WWW"}));
    EXPECT_EQ(server.commands().mid(middle), QStringList());

    // The root needs no CDUP; an empty directory asks nothing at all.
    const qsizetype last = server.commands().size();
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/"));
    ASSERT_TRUE(transfer->ChangeSiteDir(true, ""));
    EXPECT_EQ(server.commands().mid(last), QStringList({"CWD /"}));

    // A path the server may spell otherwise leaves the directory to be asked.
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/www/log/../log"));
    const qsizetype asked = server.commands().size();
    lines.clear();
    ASSERT_TRUE(transfer->ChangeSiteDir(true, "/www/log"));
    EXPECT_EQ(lines, QStringList({"Current directory /www/log", "New directory /www/log"}));
    EXPECT_EQ(server.commands().mid(asked), QStringList({"PWD"}));
}

TEST_F(FtpTransferTest, AMissingDirectoryStopsTheUploadAndARefusedFileOnlyItself)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "page");
    transfer->SendUpload(site(server.port(), QStringLiteral("/nowhere")), QStringLiteral("index.html"), true, none);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("Error in FTP process - 550 ")));
    EXPECT_EQ(lines.last(), QStringLiteral("Error changing directory!"));
    EXPECT_TRUE(server.commands().filter(QStringLiteral("STOR")).isEmpty());

    // "log" is a directory on the server: a file cannot take its name, the
    // temporary file goes again, and the files after it still go.
    lines.clear();
    QTemporaryDir pics;
    PendingLists pending;
    for (const char *name : {"log", "notes.txt"}) {
        QFile f(pics.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(name);
        pending.files << f.fileName();
    }
    transfer->SendUpload(site(server.port(), QStringLiteral("/www")), QStringLiteral("index.html"), true, pending);
    EXPECT_EQ(lines.filter(QStringLiteral("Error in FTP process - 550 ")).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(read(server.root() + "/www/notes.txt"), "notes.txt");
    EXPECT_EQ(read(server.root() + "/www/index.html"), "page");
    EXPECT_TRUE(server.commands().contains(QStringLiteral("RNTO log")));
    EXPECT_TRUE(server.commands().contains(QStringLiteral("DELE .log.wren-part")));
    EXPECT_FALSE(QFile::exists(server.root() + "/www/.log.wren-part"));
}

TEST_F(FtpTransferTest, ImagesGoToTheImageDirectoryOnlyWhenThereAreAny)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "page");
    UploadRow upload = site(server.port(), QStringLiteral("/www"));
    upload.imageDir = QStringLiteral("/www/log");
    transfer->SendUpload(upload, QStringLiteral("index.html"), true, none);
    EXPECT_FALSE(server.commands().contains(QStringLiteral("CWD /www/log")));

    QTemporaryDir pics;
    QFile image(pics.filePath(QStringLiteral("a.gif")));
    image.open(QIODevice::WriteOnly);
    image.write("GIF89a");
    image.close();
    PendingLists pending;
    pending.images << image.fileName();
    const qsizetype before = server.commands().size();
    transfer->SendUpload(upload, QStringLiteral("index.html"), true, pending);
    const QStringList after =
        without(server.commands().mid(before), {"PWD", "CDUP", "PORT", "TYPE", "SIZE", "RNFR", "STOR"});
    EXPECT_EQ(after, QStringList({"CWD /www/log", "RNTO a.gif", "CWD /www", "RNTO index.html"}));
    EXPECT_EQ(read(server.root() + "/www/log/a.gif"), "GIF89a");
}

TEST_F(FtpTransferTest, OnlyTheSameAccountOnTheSameHostReusesTheSession)
{
    PyFtpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "mine");
    transfer->SendUpload(site(server.port(), "/www", "alice", "apass"), "index.html", true, none);
    transfer->SendUpload(site(server.port(), "/www", "bob", "bpass"), "index.html", true, none);
    EXPECT_EQ(lines.filter(QStringLiteral("Connecting to Site ")).size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("Exiting site 127.0.0.1")));
    EXPECT_EQ(read(server.home("alice") + "/www/index.html"), "mine");
    EXPECT_EQ(read(server.home("bob") + "/www/index.html"), "mine") << "bob's file goes to bob's account";

    // Host names differing in letter case are different hosts.
    lines.clear();
    transfer->SendUpload(site(server.port(), "/www", "bob", "bpass", "LOCALHOST"), "index.html", true, none);
    transfer->SendUpload(site(server.port(), "/www", "bob", "bpass", "localhost"), "index.html", true, none);
    EXPECT_EQ(lines.filter(QStringLiteral("Connecting to Site ")),
              QStringList({"Connecting to Site LOCALHOST", "Connecting to Site localhost"}));
    EXPECT_EQ(server.commands().filter(QStringLiteral("PASS")).size(), 4);
}

TEST_F(FtpTransferTest, AnEmptyDirectorySendsIntoTheLoginDirectory)
{
    PyFtpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "home");
    transfer->SendUpload(site(server.port(), "", "alice", "apass"), "index.html", true, none);
    EXPECT_EQ(read(server.home("alice") + "/index.html"), "home");
    EXPECT_TRUE(lines.filter(QStringLiteral("directory")).isEmpty());
    EXPECT_TRUE(server.commands().filter(QStringLiteral("CWD")).isEmpty());
}

// A site that refused the login is not asked again in the run; one that did
// not answer gets one more try. Their other files fail with one line.
TEST_F(FtpTransferTest, ConnectFailuresAreNamedAndCostOneLineASite)
{
    PyFtpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "x");
    const UploadRow wrong = site(server.port(), "/www", "alice", "wrong");
    transfer->planFiles(wrong, 4);
    for (int page = 0; page < 4; ++page)
        transfer->SendUpload(wrong, "index.html", true, none);
    EXPECT_EQ(lines.mid(1),
              QStringList({"Error in FTP process - 530 Authentication failed.", "Could not connect to site 127.0.0.1",
                           "Not sending 3 files to 127.0.0.1: 530 Authentication failed."}));
    EXPECT_EQ(server.commands().filter(QStringLiteral("PASS")).size(), 1) << "one login, not one per page";
    EXPECT_EQ(transfer->failures(), 4) << "each file counts once";

    lines.clear();
    const int closed = FreePort();
    const UploadRow refused = site(closed, "/www");
    transfer->planFiles(refused, 4);
    for (int page = 0; page < 4; ++page)
        transfer->SendUpload(refused, "index.html", true, none);
    const QStringList once{"Connecting to Site 127.0.0.1", "Error in FTP process - Connection refused",
                           "Could not connect to site 127.0.0.1"};
    EXPECT_EQ(lines, once + once + QStringList{"Not sending 2 files to 127.0.0.1: Connection refused"});

    SilentServer silent;
    ASSERT_TRUE(silent.start());
    ftp.setTimeouts(2, 2);
    lines.clear();
    QElapsedTimer timer;
    timer.start();
    const UploadRow dead = site(silent.port(), "/www");
    transfer->planFiles(dead, 20);
    for (int page = 0; page < 20; ++page)
        transfer->SendUpload(dead, "index.html", true, none);
    EXPECT_LT(timer.elapsed(), 8000) << "two connects ran out their time, not twenty";
    EXPECT_EQ(lines.value(1), QStringLiteral("Error in FTP process - Connect timed out."));
    EXPECT_EQ(lines.filter(QStringLiteral("Connecting to Site ")).size(), 2);
    EXPECT_EQ(lines.last(), QStringLiteral("Not sending 18 files to 127.0.0.1: Connect timed out."));
    EXPECT_EQ(transfer->failures(), 4 + 4 + 20);
    EXPECT_FALSE(ftp.isConnected());
}

namespace {

// Runs an action on another thread once the named file is on its way and
// some of it has reached the server's directory: the fault strikes mid-file.
class WhenSending {
public:
    WhenSending(const QStringList &lines, const QString &file, QString serverDir, std::function<void()> action)
        : m_lines(lines), m_line("Transferring file " + file), m_serverDir(std::move(serverDir)),
          m_action(std::move(action))
    {
    }
    ~WhenSending()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // The idle hook of the client: starts the clock on the first call after the line.
    void operator()()
    {
        ++idles;
        if (!m_thread.joinable() && m_lines.contains(m_line))
            m_thread = std::thread([this] {
                WaitUntil([this] { return largestFile() >= 16 * 1024; }, 10000);
                m_action();
            });
    }
    int idles = 0;

private:
    qint64 largestFile() const
    {
        qint64 largest = 0;
        for (const QFileInfo &file : QDir(m_serverDir).entryInfoList(QDir::Files | QDir::Hidden))
            largest = std::max(largest, file.size());
        return largest;
    }

    const QStringList &m_lines;
    QString m_line;
    QString m_serverDir;
    std::function<void()> m_action;
    std::thread m_thread;
};

QString bigFile(const QTemporaryDir &dir, int bytes)
{
    QFile big(dir.filePath(QStringLiteral("big.bin")));
    big.open(QIODevice::WriteOnly);
    big.write(QByteArray(bytes, 'x'));
    return big.fileName();
}

} // namespace

TEST_F(FtpTransferTest, AServerKilledMidFileFailsTheRestQuickly)
{
    Vsftpd server;
    ASSERT_TRUE(server.start(50000));
    QTemporaryDir files;
    PendingLists pending;
    pending.files << bigFile(files, 4 * 1024 * 1024);
    stage(QStringLiteral("index.html"), "x");
    const qint64 pid = server.pid();
    WhenSending killer(lines, pending.files.first(), server.root() + QStringLiteral("/www"), [&server, pid] {
        server.signalSessions(SIGKILL);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    ftp.setIdle([&killer] { killer(); });
    QElapsedTimer timer;
    timer.start();
    transfer->SendUpload(site(server.port(), "/www"), "index.html", true, pending);
    ftp.setIdle({});
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_GT(killer.idles, 3) << "the window is served while the file is on its way";
    EXPECT_EQ(lines.filter(QStringLiteral("Error in FTP process - ")).size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Error in FTP process - Not connected."));
    EXPECT_FALSE(ftp.isConnected());
}

TEST_F(FtpTransferTest, AStalledTransferTimesOutAndTheRunGoesOn)
{
    Vsftpd server;
    ASSERT_TRUE(server.start(50000));
    ftp.setTimeouts(10, 2);
    QTemporaryDir files;
    PendingLists pending;
    pending.files << bigFile(files, 4 * 1024 * 1024);
    stage(QStringLiteral("index.html"), "x");
    // The server's sessions freeze: it stops answering without closing.
    WhenSending freezer(lines, pending.files.first(), server.root() + QStringLiteral("/www"),
                        [&server] { server.signalSessions(SIGSTOP); });
    ftp.setIdle([&freezer] { freezer(); });
    transfer->SendUpload(site(server.port(), "/www"), "index.html", true, pending);
    ftp.setIdle({});
    server.signalSessions(SIGCONT);
    EXPECT_TRUE(lines.contains(QStringLiteral("Error in FTP process - Timed out"))) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Error in FTP process - Not connected."));
}

TEST(FtpErrorText, NetworkFailuresMapOntoTheirLogTexts)
{
    EXPECT_EQ(CurlErrorText::describe(7, 111, {}, "Failed to connect", true), "Connection refused");
    EXPECT_EQ(CurlErrorText::describe(7, 110, {}, "Failed to connect", true), "Timed out");
    EXPECT_EQ(CurlErrorText::describe(28, 0, {}, "Connection timed out after 120000 ms", true), "Connect timed out.");
    EXPECT_EQ(CurlErrorText::describe(28, 0, {}, "Operation too slow", false), "Timed out");
    EXPECT_EQ(CurlErrorText::describe(7, 104, {}, "Recv failure: Connection reset by peer", false),
              "Recv failure: Connection reset by peer");
    EXPECT_EQ(CurlErrorText::describe(25, 0, "553 Could not create file.", "Failed FTP upload: 553", false),
              "553 Could not create file.");
    EXPECT_EQ(CurlErrorText::describe(67, 0, "230 ok", "Access denied: 530", false), "Access denied: 530")
        << "a reply that is no error is not taken for the reason";
    EXPECT_EQ(CurlErrorText::describe(97, 0, {}, "User was rejected by the SOCKS5 server (1 1).", true),
              "User was rejected by the SOCKS5 server (1 1).");
    // libcurl takes a "421" for a time-out, and words its proxies' refusals
    // with bare codes.
    EXPECT_EQ(CurlErrorText::describe(28, 0, "421 Too many users, try later.", "", true),
              "421 Too many users, try later.");
    EXPECT_EQ(CurlErrorText::describe(18, 0, "552 Quota exceeded.", "server did not report OK, got 552", false),
              "552 Quota exceeded.");
    EXPECT_EQ(CurlErrorText::describe(97, 0, {}, "Can't complete SOCKS5 connection to 10.0.0.1:21. (2)", true),
              "Can't complete SOCKS5 connection to 10.0.0.1:21. (2): the proxy answered connection not allowed by "
              "ruleset");
    EXPECT_EQ(CurlErrorText::describe(97, 0, {}, "Can't complete SOCKS4 connection to 0.0.0.0:0. (93)", true),
              "Can't complete SOCKS4 connection to 0.0.0.0:0. (93): the proxy answered request rejected: the user "
              "ID was refused");
}

TEST_F(FtpTransferTest, EverySocksVersionCarriesTheSession)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "via proxy");
    const UploadRow upload = site(server.port(), QStringLiteral("/www"));

    Dante dante;
    ASSERT_TRUE(dante.start());
    for (auto version : {FirewallSettings::Socks::Version4, FirewallSettings::Socks::Version5}) {
        lines.clear();
        setFirewall(false, version, dante.port());
        transfer->SendUpload(upload, "index.html", true, none);
        transfer->EndSession(false);
        EXPECT_EQ(transfer->failures(), 0) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(
            QStringLiteral("Using passive transfers: active data connections cannot pass the SOCKS proxy")));
    }
    Microsocks open, guarded;
    ASSERT_TRUE(open.start());
    ASSERT_TRUE(guarded.start(QStringLiteral("proxyuser"), QStringLiteral("proxypass")));
    setFirewall(true, FirewallSettings::Socks::Version5, open.port());
    transfer->SendUpload(upload, "index.html", true, none);
    transfer->EndSession(false);
    setFirewall(true, FirewallSettings::Socks::Version5, guarded.port(), "proxyuser", "proxypass");
    transfer->SendUpload(upload, "index.html", true, none);
    transfer->EndSession(false);
    EXPECT_EQ(transfer->failures(), 0) << lines.join('\n').toStdString();

    Socks4aProxy socks4a;
    ASSERT_TRUE(socks4a.start(QStringLiteral("wren")));
    setFirewall(true, FirewallSettings::Socks::Version4A, socks4a.port(), "wren", "unused");
    transfer->SendUpload(site(server.port(), "/www", "anonymous", "x", "localhost"), "index.html", true, none);
    transfer->EndSession(false);
    setFirewall(true, FirewallSettings::Socks::Version4, socks4a.port(), "wren", "unused");
    transfer->SendUpload(upload, "index.html", true, none);
    transfer->EndSession(false);
    Socks4aProxy anyUser;
    ASSERT_TRUE(anyUser.start());
    setFirewall(true, FirewallSettings::Socks::Version4A, anyUser.port());
    transfer->SendUpload(site(server.port(), "/www", "anonymous", "x", "localhost"), "index.html", true, none);
    transfer->EndSession(false);
    EXPECT_TRUE(anyUser.requests().value(0).contains(QStringLiteral(" 4a")));
    EXPECT_EQ(transfer->failures(), 0) << lines.join('\n').toStdString();
    const QStringList requests = socks4a.requests();
    ASSERT_GE(requests.size(), 4) << "control and data connections both pass the proxy";
    EXPECT_TRUE(requests.first().startsWith(QStringLiteral("CONNECT localhost:%1 user=wren 4a").arg(server.port())));
    EXPECT_TRUE(requests.last().endsWith(QStringLiteral(" user=wren 4")));

    // Every file went through passive data connections.
    const QStringList commands = server.commands();
    EXPECT_EQ(commands.filter(QStringLiteral("STOR .index.html.wren-part")).size(), 7);
    EXPECT_EQ(commands.filter(QStringLiteral("PASV")).size(), 7);
    EXPECT_TRUE(commands.filter(QStringLiteral("PORT")).isEmpty());
}

TEST_F(FtpTransferTest, AProxyThatRefusesIsReported)
{
    Vsftpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "x");
    Microsocks guarded;
    ASSERT_TRUE(guarded.start(QStringLiteral("proxyuser"), QStringLiteral("proxypass")));
    setFirewall(true, FirewallSettings::Socks::Version5, guarded.port(), "proxyuser", "wrong");
    transfer->SendUpload(site(server.port(), "/www"), "index.html", true, none);
    ASSERT_EQ(lines.size(), 3);
    std::printf("wrong proxy password: %s\n", qPrintable(lines[1]));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Error in FTP process - "))) << lines[1].toStdString();
    EXPECT_GT(lines[1].size(), QStringLiteral("Error in FTP process - ").size());
    EXPECT_EQ(lines[2], QStringLiteral("Could not connect to site 127.0.0.1"));

    Socks4aProxy socks4;
    ASSERT_TRUE(socks4.start(QStringLiteral("wren")));
    lines.clear();
    setFirewall(true, FirewallSettings::Socks::Version4, socks4.port(), "somebody", "");
    transfer->SendUpload(site(server.port(), "/www"), "index.html", true, none);
    EXPECT_EQ(lines.value(2), QStringLiteral("Could not connect to site 127.0.0.1"));
    EXPECT_TRUE(server.commands().filter(QStringLiteral("STOR")).isEmpty());
}

// A name that cannot be resolved, asked inside a network namespace of its
// own, where no question can leave the machine.
TEST(FtpHostNames, AnUnknownHostIsNamedAsSuch)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "unshare --net is not allowed here";
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(WREN_DEMO_BIN), {data}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"),
                                {data + QStringLiteral("/Sites.DAT"),
                                 QStringLiteral("UPDATE Sites SET FTP='no-such-host.invalid', Port=21, Active=1")}),
              0);
    QProcess run;
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("--net"), QStringLiteral(WREN_PUBLISH_BIN), QStringLiteral("--data-dir"), data});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Connecting to Site no-such-host.invalid\nError in FTP process - Host not "
                                            "found\nCould not connect to site no-such-host.invalid\n")))
        << out.toStdString();
}

TEST_F(FtpTransferTest, ErrorRepliesAreLoggedInTheServersWords)
{
    // A greeting that turns the client away.
    GreetingServer busy;
    ASSERT_TRUE(busy.start(QStringLiteral("421 Too many users, try later.")));
    stage(QStringLiteral("index.html"), "new page");
    transfer->SendUpload(site(busy.port(), "/www"), "index.html", true, none);
    EXPECT_EQ(lines.value(1), QStringLiteral("Error in FTP process - 421 Too many users, try later."));

    // A store refused for want of space, and a quota found full after the
    // data: the old page stays whole, nothing half-sent is left behind, and
    // the session goes on with the next file.
    for (const QString &mode : {QStringLiteral("full"), QStringLiteral("quota")}) {
        SCOPED_TRACE(mode.toStdString());
        PyFtpd server;
        ASSERT_TRUE(server.start(mode));
        const QString www = server.home(QStringLiteral("alice")) + QStringLiteral("/www");
        QFile old(www + QStringLiteral("/index.html"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old page");
        old.close();
        QTemporaryDir files;
        PendingLists pending;
        pending.files << bigFile(files, 1000);
        lines.clear();
        transfer->SendUpload(site(server.port(), "/www", "alice", "apass"), "index.html", true, pending);
        transfer->EndSession(false);
        const QString reply = mode == u"full" ? QStringLiteral("452 Insufficient storage space.")
                                              : QStringLiteral("552 Requested file action aborted (quota).");
        EXPECT_EQ(lines.filter(QStringLiteral("Error in FTP process - ")),
                  QStringList({"Error in FTP process - " + reply, "Error in FTP process - " + reply}))
            << lines.join('\n').toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("Connecting to Site ")).size(), 1);
        EXPECT_EQ(read(www + "/index.html"), "old page");
        EXPECT_EQ(QDir(www).entryList(QDir::Files | QDir::Hidden), QStringList{"index.html"});
    }
}

TEST_F(FtpTransferTest, AConnectNobodyAnswersRunsOutItsLimit)
{
    FullQueueServer server;
    ASSERT_TRUE(server.start());
    ftp.setTimeouts(2, 2);
    stage(QStringLiteral("index.html"), "x");
    QElapsedTimer timer;
    timer.start();
    transfer->SendUpload(site(server.port(), "/www"), "index.html", true, none);
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_EQ(lines, QStringList({"Connecting to Site 127.0.0.1", "Error in FTP process - Connect timed out.",
                                  "Could not connect to site 127.0.0.1"}));
}

TEST_F(FtpTransferTest, AFailedStoreLeavesTheOldFileWhole)
{
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "stopped");
        Vsftpd server;
        ASSERT_TRUE(server.start(50000));
        ftp.setTimeouts(10, 2);
        QTemporaryDir files;
        PendingLists pending;
        pending.files << bigFile(files, 2 * 1024 * 1024);
        const QString old = server.root() + QStringLiteral("/www/big.bin");
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the old file");
        file.close();
        stage(QStringLiteral("index.html"), "x");
        lines.clear();
        WhenSending fault(lines, pending.files.first(), server.root() + QStringLiteral("/www"), [&server, kill] {
            if (kill) {
                server.signalSessions(SIGKILL);
                ::kill(static_cast<pid_t>(server.pid()), SIGKILL);
            } else {
                server.signalSessions(SIGSTOP);
            }
        });
        ftp.setIdle([&fault] { fault(); });
        transfer->SendUpload(site(server.port(), "/www"), "index.html", true, pending);
        ftp.setIdle({});
        server.signalSessions(SIGCONT);
        std::printf("%s mid-file: %s\n", kill ? "killed" : "stopped",
                    qPrintable(lines.filter(QStringLiteral("Error in FTP process")).join(QStringLiteral(" / "))));
        EXPECT_EQ(read(old), "the old file");
        EXPECT_FALSE(QFile::exists(server.root() + "/www/index.html"));
        // The first failure says what happened, not what libcurl tripped over next.
        const QStringList failures = lines.filter(QStringLiteral("Error in FTP process - "));
        ASSERT_FALSE(failures.isEmpty());
        EXPECT_EQ(failures.first(), kill ? QStringLiteral("Error in FTP process - The connection to the server was "
                                                          "lost; the session is closed")
                                         : QStringLiteral("Error in FTP process - Timed out"));
    }
}

// A server that keeps part of a file yet answers that all went well: the
// size of the temporary on the server tells, and the old page stays.
TEST_F(FtpTransferTest, AServerThatKeepsPartOfAFileLeavesTheOldPageWhole)
{
    PyFtpd server;
    ASSERT_TRUE(server.start(QStringLiteral("short")));
    const QString www = server.home(QStringLiteral("alice")) + QStringLiteral("/www");
    QFile old(www + QStringLiteral("/index.html"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old page");
    old.close();
    stage(QStringLiteral("index.html"), QByteArray(10000, 'n'));
    transfer->SendUpload(site(server.port(), "/www", "alice", "apass"), "index.html", true, none);
    transfer->EndSession(false);
    EXPECT_TRUE(lines.contains(QStringLiteral("Error in FTP process - The server holds 5000 of the 10000 bytes sent of "
                                              "index.html; the old file stays")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(read(www + "/index.html"), "old page");
}

// The session on a thread of its own reports the state its work left: after
// a connect it is connected, so the next upload to that account reuses it.
TEST(ThreadedSession, TheStateSeenIsTheOneTheWorkLeft)
{
    PyFtpd server;
    ASSERT_TRUE(server.start());
    SessionPool ftp([](CurlFtpClient &client, int) { client.setTimeouts(10, 10); });
    EXPECT_FALSE(ftp.isConnected());
    ftp.connectTo(QStringLiteral("127.0.0.1"), QStringLiteral("alice"), server.port(), QStringLiteral("apass"));
    EXPECT_TRUE(ftp.isConnected());
    EXPECT_EQ(ftp.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ftp.login(), QStringLiteral("alice"));
    QTemporaryDir staging;
    QFile page(staging.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("page");
    page.close();
    QStringList lines;
    SiteTransfer transfer(
        staging.path(), [&lines](const QString &line) { lines << line; }, &ftp);
    const UploadRow row =
        TransferTestSupport::ftpSite(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("/www"),
                                     QStringLiteral("alice"), QStringLiteral("apass"));
    PendingLists none;
    transfer.SendUpload(row, QStringLiteral("index.html"), true, none);
    transfer.SendUpload(row, QStringLiteral("index.html"), true, none);
    EXPECT_TRUE(lines.filter(QStringLiteral("Connecting to Site ")).isEmpty()) << lines.join(u'\n').toStdString();
    transfer.EndSession(true);
    EXPECT_FALSE(ftp.isConnected());
    EXPECT_EQ(transfer.failures(), 0);
}

TEST(FtpTestServers, NothingTheFixtureStartedOutlivesIt)
{
    QList<qint64> started;
    {
        Vsftpd server;
        ASSERT_TRUE(server.start());
        CurlFtpClient ftp;
        ftp.connectTo(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), server.port(), QStringLiteral("x"));
        started = server.descendants();
        ASSERT_FALSE(started.isEmpty()) << "the session runs in a process of its own";
        started << server.pid();
    }
    const auto alive = [](qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    };
    WaitUntil([&] { return std::none_of(started.begin(), started.end(), alive); }, 2000);
    for (const qint64 pid : started)
        EXPECT_FALSE(alive(pid)) << "process " << pid << " is still running";
}

// The password never reaches the trace of wren-publish.
// --trace-ftp: every FTP command and every SFTP operation, names in UTF-8,
// never a password.
TEST(FtpTrace, EveryCommandAndOperationShowsAndThePasswordIsMasked)
{
    PyFtpd server;
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(WREN_DEMO_BIN), {data}), 0);
    auto sql = [&data](const QString &table, const QString &statement) {
        return QProcess::execute(QStringLiteral("sqlite3"), {data + u'/' + table + QStringLiteral(".DAT"), statement});
    };
    ASSERT_EQ(sql("Sites", QStringLiteral("UPDATE Sites SET FTP='127.0.0.1', Port=%1, Login='alice', "
                                          "Password='apass', Active=1")
                               .arg(server.port())),
              0);
    ASSERT_EQ(sql("Upload", QString::fromUtf8("UPDATE Upload SET Directory='/www', LogFile='caf\u00e9.html'")), 0);
    auto publish = [&data]() {
        QProcess run;
        run.start(QStringLiteral(WREN_PUBLISH_BIN), {QStringLiteral("--data-dir"), data, QStringLiteral("--trace-ftp"),
                                                     QStringLiteral("--accept-new-host")});
        run.waitForFinished(60000);
        return std::make_pair(run.exitCode(), QString::fromUtf8(run.readAllStandardError()));
    };
    const auto [status, trace] = publish();
    EXPECT_EQ(status, 0) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("> USER alice"))) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("> PASS ****")));
    EXPECT_TRUE(trace.contains(QString::fromUtf8("> STOR .caf\u00e9.html.wren-part"))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("apass")));
    EXPECT_TRUE(QFile::exists(server.home(QStringLiteral("alice")) + QString::fromUtf8("/www/caf\u00e9.html")));

    Sshd ssh;
    ASSERT_TRUE(ssh.start());
    const QString www = ssh.home() + QStringLiteral("/www");
    ASSERT_EQ(sql("Sites", QStringLiteral("UPDATE Sites SET FTP='sftp://127.0.0.1', Port=%1, Login='wrentest', "
                                          "Password='secret'")
                               .arg(ssh.port())),
              0);
    ASSERT_EQ(sql("Upload", QStringLiteral("UPDATE Upload SET Directory='%1'").arg(www)), 0);
    const auto [sftpStatus, sftpTrace] = publish();
    EXPECT_EQ(sftpStatus, 0) << sftpTrace.toStdString();
    const QString page = QString::fromUtf8("\"%1/caf\u00e9.html\"").arg(www);
    const QString part = QString::fromUtf8("\"%1/.caf\u00e9.html.wren-part\"").arg(www);
    for (const QString &line :
         {QStringLiteral("> sftp pwd"), QStringLiteral("> sftp list \"%1\"").arg(www),
          QStringLiteral("> sftp store ") + part, QStringLiteral("> sftp rename ") + part + u' ' + page})
        EXPECT_TRUE(sftpTrace.contains(line)) << line.toStdString() << "\n" << sftpTrace.toStdString();
    // The server answered every write: its size is known without asking.
    EXPECT_FALSE(sftpTrace.contains(QStringLiteral("> sftp stat "))) << sftpTrace.toStdString();
    // Both uploads of the journal send the page: the first store finds the
    // name free, the second removes the file the first left.
    EXPECT_EQ(sftpTrace.count(QStringLiteral("> sftp remove ") + page), 1) << sftpTrace.toStdString();
    EXPECT_FALSE(sftpTrace.contains(QStringLiteral("secret")));
    EXPECT_TRUE(QFile::exists(www + QString::fromUtf8("/caf\u00e9.html")));
}

// A name that could forge a log line, or a host that holds a password, stops
// its upload before anything reaches the server or the log.
TEST_F(FtpTransferTest, NamesThatCouldForgeALogLineOrShowAPasswordAreRefused)
{
    PyFtpd server;
    ASSERT_TRUE(server.start());
    stage(QStringLiteral("index.html"), "page");
    auto row = [&](const QString &host, const QString &login, const QString &password, const QString &directory) {
        UploadRow upload = site(server.port(), directory, login, password, host);
        upload.id = 7;
        return upload;
    };
    const QString host = QStringLiteral("127.0.0.1");
    struct Case {
        UploadRow upload;
        QString page;
        QStringList expected;
    };
    const Case cases[] = {
        {row(host, "alice\r\nConnected", "apass", "/www"),
         "index.html",
         {"Error in FTP process - The login \"alice\\r\\nConnected\" of site 127.0.0.1 holds a control character",
          "Could not connect to site 127.0.0.1"}},
        {row(host, "alice", "ap\x1b[2Jass", "/www"),
         "index.html",
         {"Error in FTP process - The password of site 127.0.0.1 holds a control character",
          "Could not connect to site 127.0.0.1"}},
        {row("127.0.0.1\t", "alice", "apass", "/www"),
         "index.html",
         {"Error in FTP process - The host \"127.0.0.1\\t\" holds a control character",
          "Could not connect to site 127.0.0.1\\t"}},
        {row("ftp://alice:secret99@127.0.0.1", "alice", "apass", "/www"),
         "index.html",
         {"Error in FTP process - The host holds a login and password: put them in the Login and Password fields",
          "Could not connect to site ftp://127.0.0.1",
          "Not sending 2 files to ftp://127.0.0.1: The host holds a login and password: put them in the Login and "
          "Password fields"}},
        {row(host, "alice", "apass", "/www\nCopy completed ..."),
         "index.html",
         {"The directory \"/www\\nCopy completed ...\" of upload 7 holds a control character",
          "Error changing directory!"}},
        {row(host, "alice", "apass", "/www"),
         "a\r\nCopy completed ...",
         {"Invalid page name \"a\\r\\nCopy completed ...\" of upload 7: it holds a control character"}},
    };
    // The host with a password stands for a run of three pages: it is refused once, not once a page.
    transfer->planFiles(cases[3].upload, 3);
    for (const Case &c : cases) {
        lines.clear();
        transfer->SendUpload(c.upload, c.page, true, none);
        EXPECT_EQ(lines, c.expected);
    }
    lines.clear();
    transfer->SendUpload(cases[3].upload, QStringLiteral("b.html"), false, none);
    transfer->SendUpload(cases[3].upload, QStringLiteral("c.html"), false, none);
    EXPECT_EQ(lines, QStringList());
    EXPECT_TRUE(server.commands().filter(QStringLiteral("USER")).isEmpty()) << "nothing reached the server";
    EXPECT_EQ(transfer->failures(), 8) << "each page counts once";

    // A pending file whose name breaks a line is not sent either.
    QTemporaryDir files;
    PendingLists pending;
    QFile odd(files.filePath(QStringLiteral("notes\nCopy completed ...")));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();
    pending.files << odd.fileName();
    lines.clear();
    transfer->SendUpload(row(host, "alice", "apass", "/www"), "index.html", true, pending);
    transfer->EndSession(false);
    EXPECT_EQ(lines.filter(QStringLiteral("control character")),
              QStringList{"The file \"" + files.path() +
                          "/notes\\nCopy completed ...\" holds a control character in "
                          "its name; not sent"});
    EXPECT_EQ(read(server.home("alice") + "/www/index.html"), "page") << lines.join(u'\n').toStdString();
}

// Any page name the table allows can be stored: the temporary name the
// store writes first stays within the server's 255 bytes.
TEST_F(FtpTransferTest, APageNameOfTwoHundredAndFiftyCharactersIsStored)
{
    const QString name = QString(245, u'p') + QStringLiteral(".html");
    stage(name, "long");
    PyFtpd ftpServer;
    ASSERT_TRUE(ftpServer.start());
    Sshd sshServer;
    ASSERT_TRUE(sshServer.start());
    KnownHosts known(staging.filePath(QStringLiteral("Wren.hosts")));
    ftp.setKnownHosts(&known);
    transfer->setKnownHosts(&known);
    transfer->trustNewHost = [](const HostKeyFailure &) { return true; };
    transfer->SendUpload(site(ftpServer.port(), "/www", "alice", "apass"), name, true, none);
    transfer->SendUpload(
        site(sshServer.port(), sshServer.home() + "/www", "wrentest", "secret", QStringLiteral("sftp://127.0.0.1")),
        name, true, none);
    transfer->EndSession(false);
    EXPECT_EQ(transfer->failures(), 0) << lines.join(u'\n').toStdString();
    for (const QString &www : {ftpServer.home("alice") + "/www", sshServer.home() + "/www"}) {
        EXPECT_EQ(read(www + u'/' + name), "long");
        EXPECT_EQ(QDir(www).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
}
