// The New Journal assistant: from an empty data directory to a published
// journal, rows as Journal Management would hold them, and Cancel making nothing.

#include "WindowFixture.h"
#include "editing/EntryList.h"
#include "manage/TdlgNewJournal.h"
#include "publish/Designs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

class NewJournalTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start()) << "an empty data directory starts";
        window->show();
    }
    void whenShown(const std::function<void()> &act) { QTimer::singleShot(0, window.get(), act); }
    int count(const QString &table) const { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    QString site() const { return dataDir.filePath(QStringLiteral("public/journal")); }
    QByteArray read(const QString &name) const
    {
        QFile f(QDir(site()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The answers of a user: typed into the dialog's own fields.
    void answer(TdlgNewJournal &dlg)
    {
        QTest::keyClicks(dlg.edName, QStringLiteral("Garden & Hill"));
        dlg.edAuthor->clear();
        QTest::keyClicks(dlg.edAuthor, QStringLiteral("Ann"));
        dlg.cmbArcType->setCurrentIndex(1);
        QTest::keyClicks(dlg.edFolder, site());
        dlg.lstDesign->setCurrentRow(1);
    }
    QString lastLog() const { return window->memLog->toPlainText().split(u'\n').last(); }
};

} // namespace

TEST_F(NewJournalTest, FromAnEmptyDataDirectoryToAPublishedJournal)
{
    EXPECT_TRUE(window->freshStart()) << "the first start offers the assistant";
    ASSERT_EQ(count("Names"), 0);
    EXPECT_FALSE(QFileInfo::exists(dataDir.filePath(QStringLiteral("Backups")))) << "nothing to back up yet";

    // Without a journal nothing can hold an entry: typing and Ctrl+S store nothing.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_FALSE(action("actNew")->isEnabled());
    EXPECT_FALSE(action("actSave")->isEnabled());
    auto *noJournal = window->findChild<QLabel *>(QStringLiteral("lblNoJournal"));
    ASSERT_NE(noJournal, nullptr);
    EXPECT_TRUE(noJournal->isVisible());
    EXPECT_TRUE(noJournal->text().contains(QStringLiteral("New Journal")));
    window->dbEntry->setFocus();
    QTest::keyClicks(window->dbEntry, QStringLiteral("lost words"));
    QTest::keyClick(window->dbEntry, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window->dbEntry, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count("Journal"), 0);
    EXPECT_EQ(Prompt::pendingAnswers(), 0);

    TdlgNewJournal &dlg = window->newJournalDialog();
    whenShown([&] {
        ASSERT_TRUE(dlg.isVisible());
        // Without a folder the answers cannot make a journal: said, the dialog
        // stays, and the folder box has the focus.
        QTest::keyClicks(dlg.edName, QStringLiteral("x"));
        Prompt::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(dlg.edName, Qt::Key_Return);
        EXPECT_EQ(Prompt::lastText(), QStringLiteral("Please choose the folder to publish into."));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), dlg.edFolder);
        dlg.edName->clear();
        answer(dlg);
        EXPECT_TRUE(dlg.lblFeed->text().startsWith("A feed needs the address")) << "asked, and why";
        QTest::keyClicks(dlg.edWebSite, QStringLiteral("garden.example.org/journal"));
        EXPECT_EQ(dlg.lblFeed->text(),
                  QStringLiteral("The feed's links will start with https://garden.example.org/journal/"));
        dlg.cmbEntryFormat->setCurrentIndex(1);
        // Tab leaves the first entry's box; Ctrl+Tab types a tab into it.
        dlg.edFirst->setFocus();
        dlg.edFirst->moveCursor(QTextCursor::End);
        QTest::keyClick(dlg.edFirst, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(dlg.edFirst, QStringLiteral("after a tab"));
        QTest::keyClick(dlg.edFirst, Qt::Key_Tab);
        EXPECT_EQ(dlg.focusWidget(), dlg.btnCreate);
        Prompt::setNextAnswer(QMessageBox::Yes); // publish now
        QTest::keyClick(dlg.btnCreate, Qt::Key_Return);
    });
    action("actNewJournal")->trigger();
    EXPECT_EQ(Prompt::pendingAnswers(), 0);
    EXPECT_EQ(settings().entryFormat(scalar("SELECT ID FROM Names").toInt()), EntryFormat::Markdown);

    // The rows, field by field, as Journal Management would have stored them.
    EXPECT_EQ(count("Names"), 1);
    const auto journal = window->database().firstRow("SELECT * FROM Names");
    EXPECT_EQ(journal->value("Name").toString(), QStringLiteral("Garden & Hill"));
    EXPECT_EQ(journal->value("Author").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(journal->value("ArcType").toString(), QStringLiteral("Monthly"));
    EXPECT_EQ(journal->value("DtFormat").toString(), QStringLiteral("dddd, mmmm d, yyyy"));
    EXPECT_TRUE(journal->value("Reverse").toBool());
    EXPECT_EQ(journal->value("ArcDtFormat").toString(), QStringLiteral("mmmm yyyy")) << "months named as months";
    EXPECT_EQ(journal->value("WebSite").toString(), QStringLiteral("https://garden.example.org/journal"));
    const auto siteRow = window->database().firstRow("SELECT * FROM Sites");
    EXPECT_FALSE(siteRow->value("Active").toBool()) << "a local folder";
    EXPECT_EQ(count("Sites"), 1);
    Designs::Names names;
    names.title = QStringLiteral("Garden & Hill");
    names.author = QStringLiteral("Ann");
    names.siteUrl = journal->value("WebSite").toString();
    const Designs::Templates look = Designs::templates(QStringLiteral("notebook"), names);
    EXPECT_EQ(scalar("SELECT Template FROM Templates WHERE Name='Garden & Hill page (Notebook)'").toString(),
              look.page);
    EXPECT_EQ(scalar("SELECT Template FROM Templates WHERE Name='Garden & Hill archive index (Notebook)'").toString(),
              look.archiveIndex);
    EXPECT_EQ(scalar("SELECT Template FROM Templates WHERE Name='Garden & Hill feed'").toString(),
              Designs::feedTemplate(names));
    EXPECT_EQ(count("Templates"), 3);
    const QString uploads = "SELECT u.LogFile || '|' || u.ArcFile || '|' || u.ArcExt || '|' || u.Active || '|' || "
                            "u.AutoArc || '|' || t.Name || '|' || a.Name || '|' || (u.Directory = '%1') || '|' || "
                            "(u.Journal = n.ID) || '|' || (u.Site = s.ID) FROM Upload u, Templates t, Templates a, "
                            "Names n, Sites s WHERE t.ID = u.Template AND a.ID = u.ArcTemplate ORDER BY u.ID";
    QSqlQuery rows = window->database().run(uploads.arg(site()));
    QStringList got;
    while (rows.next())
        got << rows.value(0).toString();
    EXPECT_EQ(got, QStringList({"index.html|archive.html|html|1|1|Garden & Hill page (Notebook)|Garden & Hill archive "
                                "index (Notebook)|1|1|1",
                                "feed.xml|feeds.html|xml|1|1|Garden & Hill feed|Garden & Hill archive index "
                                "(Notebook)|1|1|1"}));

    // The window shows the new journal, its first entry, and the run wrote the site.
    EXPECT_EQ(window->dbName->text(), QStringLiteral("Garden & Hill"));
    EXPECT_EQ(window->entries().count(), 1);
    EXPECT_TRUE(scalar("SELECT Entry FROM Journal").toString().endsWith(QStringLiteral("begins.\tafter a tab")));
    EXPECT_TRUE(action("actNew")->isEnabled());
    EXPECT_FALSE(window->findChild<QLabel *>(QStringLiteral("lblNoJournal"))->isVisible());
    const QByteArray page = read("index.html");
    EXPECT_TRUE(page.contains("<h1>Garden &amp; Hill</h1>"));
    EXPECT_TRUE(page.contains("<p>Hello! This is where my journal begins.\tafter a tab</p>"))
        << "converted from Markdown";
    EXPECT_FALSE(page.contains("<$Wren")) << "every tag replaced";
    EXPECT_FALSE(page.contains("<Wren>"));
    EXPECT_TRUE(read("archive.html").contains("<a href=\"arc")) << "the archive index has its table";
    const QByteArray feed = read("feed.xml");
    EXPECT_TRUE(feed.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_EQ(feed.count("<entry>"), 1);
    EXPECT_TRUE(feed.contains("<title>Garden &amp; Hill</title>"));
    EXPECT_TRUE(feed.contains("<id>https://garden.example.org/journal/feed.xml</id>"));
    EXPECT_FALSE(feed.contains("<$Wren"));
    EXPECT_TRUE(page.contains("href=\"feed.xml\""));
}

TEST_F(NewJournalTest, CancelMakesNothingAndAnSftpSiteKeepsItsScheme)
{
    TdlgNewJournal &dlg = window->newJournalDialog();
    whenShown([&] {
        answer(dlg);
        dlg.reject();
    });
    action("actNewJournal")->trigger();
    for (const char *table : {"Names", "Sites", "Templates", "Upload", "Journal"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_FALSE(QFileInfo::exists(site())) << "not even the folder";

    whenShown([&] {
        EXPECT_TRUE(dlg.edName->text().isEmpty()) << "each showing starts afresh";
        QTest::keyClicks(dlg.edName, QStringLiteral("Remote"));
        dlg.rbRemote->setChecked(true);
        EXPECT_EQ(dlg.cmbProtocol->currentText(), QStringLiteral("SFTP (SSH)")) << "the default for a remote site";
        EXPECT_EQ(dlg.edPort->value(), 22);
        QTest::keyClicks(dlg.edHost, QStringLiteral("127.0.0.1"));
        QTest::keyClicks(dlg.edLogin, QStringLiteral("ann"));
        QTest::keyClicks(dlg.edPassword, QStringLiteral("secret"));
        QTest::keyClicks(dlg.edDirectory, QStringLiteral("/srv/journal"));
        Prompt::setNextAnswer(QMessageBox::No); // not now
        dlg.btnCreate->click();
    });
    action("actNewJournal")->trigger();
    const auto siteRow = window->database().firstRow("SELECT * FROM Sites");
    ASSERT_TRUE(siteRow.has_value());
    EXPECT_EQ(siteRow->value("FTP").toString(), QStringLiteral("sftp://127.0.0.1"));
    EXPECT_EQ(siteRow->value("Port").toInt(), 22);
    EXPECT_EQ(siteRow->value("Login").toString(), QStringLiteral("ann"));
    EXPECT_TRUE(siteRow->value("Active").toBool());
    // No web address: no feed, and the log says why; the pages name none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Upload WHERE Directory='/srv/journal'").toInt(), 1);
    EXPECT_EQ(count("Templates"), 2);
    EXPECT_FALSE(scalar("SELECT Template FROM Templates WHERE Name LIKE 'Remote page%'").toString().contains("feed"));
    EXPECT_TRUE(lastLog().endsWith("no feed, since feed readers need the journal's web address (http:// or https://)"))
        << lastLog().toStdString();
}

// Every kind of the sites page; a scheme typed into the host sets the kind,
// one unknown or holding a password is refused in words; plain FTP says
// that the password goes in clear.
TEST_F(NewJournalTest, ASchemeTypedIntoTheHostSetsTheKindAndIsNeverDropped)
{
    TdlgNewJournal &dlg = window->newJournalDialog();
    QStringList kinds;
    whenShown([&] {
        for (int i = 0; i < dlg.cmbProtocol->count(); ++i)
            kinds << dlg.cmbProtocol->itemText(i);
        QTest::keyClicks(dlg.edName, QStringLiteral("Secure"));
        dlg.rbRemote->setChecked(true);
        auto *clear = dlg.findChild<QLabel *>(QStringLiteral("lblClear"));
        EXPECT_TRUE(clear->isHidden());
        dlg.cmbProtocol->setCurrentIndex(dlg.cmbProtocol->findText(QStringLiteral("FTP")));
        EXPECT_FALSE(clear->isHidden()) << "plain FTP is named for what it is";
        EXPECT_EQ(dlg.edPort->value(), 21);
        for (const auto &[host, message] :
             {std::pair("gopher://example.org", "Unknown protocol in the site's host: gopher."),
              std::pair("ftp://ann:secret@example.org",
                        "The host holds a login and password: put them in the Login and Password fields.")}) {
            dlg.edHost->clear();
            QTest::keyClicks(dlg.edHost, QLatin1String(host));
            Prompt::setNextAnswer(QMessageBox::Ok);
            dlg.btnCreate->click();
            EXPECT_EQ(Prompt::lastText(), QLatin1String(message));
            EXPECT_TRUE(dlg.isVisible());
        }
        dlg.edHost->clear();
        QTest::keyClicks(dlg.edHost, QStringLiteral("ftpes://example.org"));
        EXPECT_EQ(dlg.cmbProtocol->currentText(), QStringLiteral("FTP with TLS (explicit)"));
        EXPECT_TRUE(clear->isHidden());
        QTest::keyClicks(dlg.edLogin, QStringLiteral("ann"));
        Prompt::setNextAnswer(QMessageBox::No); // not now
        dlg.btnCreate->click();
    });
    action("actNewJournal")->trigger();
    EXPECT_EQ(kinds, QStringList({"FTP", "FTP with TLS (explicit)", "FTP with TLS (implicit)", "SFTP (SSH)"}));
    const auto siteRow = window->database().firstRow("SELECT * FROM Sites");
    ASSERT_TRUE(siteRow.has_value());
    EXPECT_EQ(siteRow->value("FTP").toString(), QStringLiteral("ftpes://example.org")) << "never turned into plain FTP";
    EXPECT_EQ(siteRow->value("Port").toInt(), 21);
}
