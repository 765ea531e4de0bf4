// Markup commands, purge, the upload manager and journal management, driven
// through the main window.

#include "WindowFixture.h"
#include "editing/EntryList.h"
#include "editing/TdlgLink.h"
#include "editing/TdlgPurge.h"
#include "editor/HtmlSyntaxHighlighter.h"
#include "manage/TdlgFileMan.h"
#include "manage/TdlgJournal.h"
#include "manage/TdlgRestore.h"
#include "app/TdlgOptions.h"
#include "editing/EntryLinkDialogs.h"
#include "publish/TdlgArchive.h"
#include "manage/TdlgNewJournal.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QFormLayout>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

const QDate kToday(2026, 12, 8);

class ManagementTest : public WindowTest {
protected:
    void SetUp() override
    {
        makeDemo(kToday);
        Database db(QStringLiteral("setup"));
        db.open(dataDir.path());
        db.run(QStringLiteral("INSERT INTO Names (Name, Author) VALUES ('Second', 'Bo')"));
        db.run(QStringLiteral(
            "INSERT INTO Journal (Name, eDate, eTime, Entry) VALUES (2, '2020-01-01', '08:00:00', 'x')"));
        db.run(QStringLiteral("INSERT INTO Upload (Journal, Site, Template) VALUES (2, 1, 1)"));
        db.close();
        ASSERT_TRUE(start());
        window->show();
        window->calDateClick(kToday);
    }
    // Runs a modal dialog's command, acting on the dialog once it shows.
    void whenShown(const std::function<void()> &act) { QTimer::singleShot(0, window.get(), act); }
    void select(const QString &text)
    {
        window->dbEntry->setPlainText(text);
        QTextCursor c = window->dbEntry->textCursor();
        c.select(QTextCursor::Document);
        window->dbEntry->setTextCursor(c);
    }
    int count(const QString &statement) const { return scalar(statement).toInt(); }
};

} // namespace

TEST_F(ManagementTest, SimpleMarkupReplacesTheSelectionAsTyping)
{
    select(QStringLiteral("word"));
    action("actPara")->trigger();
    EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("<p>word</p>"));
    EXPECT_TRUE(action("actSave")->isEnabled());
    window->dbEntry->undo();
    EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("word")) << "one step to undo";

    window->dbEntry->moveCursor(QTextCursor::End);
    action("actBR")->trigger();
    action("actBold")->trigger();
    EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("word<br><b></b>"));

    // On a day without entries the command starts an entry of that day.
    Prompt::setNextAnswer(QMessageBox::No);
    window->calDateClick(kToday.addDays(-4));
    ASSERT_EQ(window->entries().count(), 0);
    action("actSpace")->trigger();
    action("actSave")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE eDate='2026-12-04' AND Entry='&nbsp;' "
                                   "AND Author='Ellen'")),
              1);
}

TEST_F(ManagementTest, LinkDialogCommandsAndTheirPendingFiles)
{
    TdlgLink &link = part<TdlgLink>("dlgLink");
    // Typed as a user would: the address, then Enter for OK.
    auto typeAddress = [&](const QString &address) {
        whenShown([&link, address] {
            EXPECT_EQ(link.windowTitle(), QStringLiteral("HyperLink Entry"));
            EXPECT_TRUE(link.chkHttp->isChecked()) << "checked again each time";
            link.edName->selectAll();
            QTest::keyClicks(link.edName, address);
            QTest::keyClick(link.edName, Qt::Key_Return);
        });
        action("actURL")->trigger();
    };
    // An address with its scheme, a place in the page, a path on the site and
    // a file beside the page are kept as typed; a bare host gets the prefix.
    // Nothing selected: the address is the link's text.
    select(QString());
    typeAddress(QStringLiteral("https://example.org/trail"));
    EXPECT_EQ(window->dbEntry->toPlainText(),
              QStringLiteral("<a href=\"https://example.org/trail\">https://example.org/trail</a>"));
    select(QStringLiteral("the pond"));
    typeAddress(QStringLiteral("example.org/pond"));
    EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("<a href=\"http://example.org/pond\">the pond</a>"));
    for (const char *kept : {"mailto:ellen@example.org", "#top", "/notes/", "pages/x.htm"}) {
        select(QStringLiteral("x"));
        typeAddress(QLatin1String(kept));
        EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("<a href=\"%1\">x</a>").arg(QLatin1String(kept)));
    }
    action("actSave")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Entry='<a href=\"pages/x.htm\">x</a>'")), 1);

    // The address stays; Escape changes nothing.
    link.chkHttp->setChecked(false);
    whenShown([&] {
        EXPECT_EQ(link.edName->text(), QStringLiteral("pages/x.htm"));
        EXPECT_TRUE(link.chkHttp->isChecked());
        QTest::keyClick(link.edName, Qt::Key_Escape);
    });
    const QString before = window->dbEntry->toPlainText();
    action("actURL")->trigger();
    EXPECT_EQ(window->dbEntry->toPlainText(), before) << "Escape changes nothing";

    // The image form starts empty, not with the last address.
    select(QStringLiteral("See "));
    whenShown([&] {
        EXPECT_EQ(link.windowTitle(), QStringLiteral("Image Link"));
        EXPECT_TRUE(link.edName->text().isEmpty());
        QTest::keyClicks(link.edName, QStringLiteral("/home/me/pic.gif"));
        link.rbSize->setChecked(true);
        EXPECT_TRUE(link.edX->isEnabled());
        link.edX->setText(QStringLiteral("100"));
        link.edY->clear();
        link.accept();
    });
    action("actImg")->trigger();
    EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("See <img src=\"pic.gif\" width=\"100\" height=\"\">"));
    EXPECT_EQ(window->pending().images, QStringList({"/home/me/pic.gif"}));

    // A file link without a selection shows the file's name.
    select(QString());
    whenShown([&] {
        EXPECT_TRUE(link.edName->text().isEmpty());
        QTest::keyClicks(link.edName, QStringLiteral("/tmp/notes & plans.zip"));
        QTest::keyClick(link.edName, Qt::Key_Return);
    });
    action("actFile")->trigger();
    EXPECT_EQ(window->dbEntry->toPlainText(),
              QStringLiteral("<a href=\"notes & plans.zip\">notes &amp; plans.zip</a>"));
    EXPECT_EQ(window->pending().files, QStringList({"/tmp/notes & plans.zip"}));
}

TEST_F(ManagementTest, TheUploadManagerEditsACopy)
{
    window->pending().files = {"/a", "/b", "/c", "/d"};
    TdlgFileMan &man = part<TdlgFileMan>("dlgFileMan");
    whenShown([&] {
        man.addFiles({"/e", "/a"});
        man.lstFiles->item(0)->setSelected(true);
        man.reject();
    });
    action("actFileMan")->trigger();
    EXPECT_EQ(window->pending().files, QStringList({"/a", "/b", "/c", "/d"}));

    whenShown([&] {
        EXPECT_EQ(man.files(), QStringList({"/a", "/b", "/c", "/d"}));
        man.addFiles({"/e", "/a"});
        for (int row : {0, 2, 5})
            man.lstFiles->item(row)->setSelected(true);
        man.deleteSelected();
        man.accept();
    });
    action("actFileMan")->trigger();
    EXPECT_EQ(window->pending().files, QStringList({"/b", "/d", "/e"}));
}

TEST_F(ManagementTest, PurgeRemovesTheChosenEntriesAndTheGridFollows)
{
    TdlgPurge &purge = part<TdlgPurge>("dlgPurge");
    const int others = count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=2"));
    whenShown([&] {
        EXPECT_FALSE(purge.rbAll->isChecked() || purge.rbDays->isChecked() || purge.rbDate->isChecked());
        Prompt::setNextAnswer(QMessageBox::Ok);
        purge.accept();
        EXPECT_TRUE(purge.isVisible()) << "no choice: asked for one";
        QTest::keyClick(purge.focusWidget(), Qt::Key_Escape);
    });
    const int all = count(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    action("actPurge")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal")), all) << "no choice removes nothing";

    // A day count that is no number is refused before the dialog closes,
    // and the count is to be typed again.
    whenShown([&] {
        EXPECT_TRUE(purge.lblJournal->text().contains(QStringLiteral("Field Notes"))) << "it names the journal";
        purge.edDays->setFocus();
        QTest::keyClicks(purge.edDays, QStringLiteral("many"));
        EXPECT_TRUE(purge.rbDays->isChecked()) << "typing a count chooses it";
        Prompt::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(purge.edDays, Qt::Key_Return);
        EXPECT_TRUE(Prompt::lastText().contains(QStringLiteral("\"many\" is not a number of days")));
        EXPECT_TRUE(purge.isVisible());
        EXPECT_EQ(purge.focusWidget(), purge.edDays);
        QTest::keyClick(purge.edDays, Qt::Key_Escape);
    });
    action("actPurge")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal")), all);

    // The entries after a day go; today's list is queried again and is empty,
    // and the status bar says how many went.
    const int after = count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=1 AND eDate>'2026-12-07'"));
    ASSERT_GT(after, 1);
    whenShown([&] {
        purge.rbDate->setChecked(true);
        purge.calDate->setDate(kToday.addDays(-1));
        purge.accept();
    });
    action("actPurge")->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Purge removed %1 entries of Field Notes").arg(after));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=1 AND eDate>'2026-12-07'")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=1")), 0);
    EXPECT_EQ(window->entries().count(), 0);
    EXPECT_EQ(window->dbGrid->model()->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=2")), others);

    whenShown([&] {
        purge.rbAll->setChecked(true);
        purge.accept();
    });
    action("actPurge")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=2")), others);
}

TEST_F(ManagementTest, JournalDeletionAsksAndTakesEntriesAndUploads)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    EXPECT_EQ(TdlgJournal::formatHelp().size(), 15);
    EXPECT_EQ(dlg.lblFmt->toPlainText().split(u'\n').size(), 15);
    whenShown([&] {
        dlg.journalAction(RecordNavigator::Next);
        EXPECT_EQ(dlg.edName->text(), QStringLiteral("Second"));
        Prompt::setNextAnswer(QMessageBox::No);
        dlg.journalAction(RecordNavigator::Delete);
        EXPECT_EQ(Prompt::lastText(), QStringLiteral("Delete Journal and all entries and sites for it?"));
        EXPECT_EQ(dlg.tblNames.recordCount(), 2);
        Prompt::setNextAnswer(QMessageBox::Yes);
        dlg.journalAction(RecordNavigator::Delete);
        EXPECT_EQ(dlg.tblNames.recordCount(), 1);
        EXPECT_EQ(dlg.DBGrid1->rowCount(), 2) << "the journal's upload left the list at once";
        dlg.accept();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Names WHERE ID=2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Upload WHERE Journal=2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sites")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Templates")), 3);
    EXPECT_EQ(window->journalId(), 1);
}

TEST_F(ManagementTest, RecordEditingStoresDropsAndCancels)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        // Add then Next drops the untouched new template; Add then OK keeps it.
        dlg.templateAction(RecordNavigator::Add);
        dlg.templateAction(RecordNavigator::Next);
        EXPECT_EQ(dlg.tblTemplate.recordCount(), 3);
        dlg.templateAction(RecordNavigator::Add);

        // Two uploads added, each stored at once and listed with empty names.
        dlg.btnAddClick();
        dlg.btnAddClick();
        EXPECT_EQ(dlg.DBGrid1->rowCount(), 5);
        EXPECT_EQ(dlg.DBGrid1->item(4, 0)->text(), QString());

        // A journal typed and saved stays; a change typed after it goes with Cancel.
        dlg.journalAction(RecordNavigator::Add);
        dlg.edName->setText(QStringLiteral("Third"));
        Q_EMIT dlg.edName->textEdited(QStringLiteral("Third"));
        dlg.journalAction(RecordNavigator::Save);
        dlg.accept();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Templates")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Upload")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Names WHERE Name='Third'")), 1);

    whenShown([&] {
        dlg.journalAction(RecordNavigator::Prior);
        dlg.edName->setText(QStringLiteral("Renamed"));
        Q_EMIT dlg.edName->textEdited(QStringLiteral("Renamed"));
        dlg.reject();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Names WHERE Name='Renamed'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Names WHERE Name='Third'")), 1);
}

TEST_F(ManagementTest, DeletingASiteAsksAndLeavesItsUploads)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        Prompt::setNextAnswer(QMessageBox::Cancel);
        dlg.siteAction(RecordNavigator::Delete);
        EXPECT_EQ(Prompt::lastText(), QStringLiteral("Delete record?"));
        EXPECT_EQ(dlg.tblSites.recordCount(), 1);
        Prompt::setNextAnswer(QMessageBox::Ok);
        dlg.siteAction(RecordNavigator::Delete);
        EXPECT_EQ(dlg.tblSites.recordCount(), 0);
        EXPECT_EQ(dlg.DBGrid1->item(0, 1)->text(), QString()) << "the upload stays, its site name empty";
        EXPECT_EQ(dlg.DBGrid1->item(0, 0)->text(), QStringLiteral("Field Notes"));
        dlg.accept();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Upload")), 3);
}

TEST_F(ManagementTest, TheWindowShowsTheJournalAsTheDialogLeftIt)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        dlg.edName->setText(QStringLiteral("Field Notes II"));
        Q_EMIT dlg.edName->textEdited(QStringLiteral("Field Notes II"));
        dlg.cmbArcType->setCurrentText(QStringLiteral("Monthly"));
        dlg.accept();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(window->dbName->text(), QStringLiteral("Field Notes II"));
    EXPECT_EQ(window->entries().journal().arcType, QStringLiteral("Monthly"));
    EXPECT_EQ(window->entries().count(), 2);
}

TEST_F(ManagementTest, TheUploadsListFollowsTheKeyboardAndEditsLandInTheRowShown)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        dlg.pages->setCurrentIndex(3);
        dlg.DBGrid1->setFocus();
        dlg.DBGrid1->setCurrentCell(0, 0);
        EXPECT_EQ(dlg.DBGrid1->rowCount(), 3);
        const qlonglong first = dlg.tblUploads.valueAt(0, QStringLiteral("ID")).toLongLong();
        const qlonglong second = dlg.tblUploads.valueAt(1, QStringLiteral("ID")).toLongLong();
        QTest::keyClicks(dlg.edJFile, QStringLiteral("-one"));
        // Down moves to the second upload, storing the change of the first.
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(dlg.DBGrid1->currentRow(), 1);
        EXPECT_EQ(dlg.tblUploads.value(QStringLiteral("ID")).toLongLong(), second);
        EXPECT_EQ(dlg.edJFile->text(), dlg.tblUploads.value(QStringLiteral("LogFile")).toString());
        dlg.edJFile->clear();
        QTest::keyClicks(dlg.edJFile, QStringLiteral("second.htm"));
        dlg.btnSav->click();
        EXPECT_TRUE(scalar(QStringLiteral("SELECT LogFile FROM Upload WHERE ID=%1").arg(first))
                        .toString()
                        .endsWith(QStringLiteral("-one")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT LogFile FROM Upload WHERE ID=%1").arg(second)).toString(),
                  QStringLiteral("second.htm"));
        // Up goes back and shows the first again.
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Up);
        EXPECT_EQ(dlg.tblUploads.value(QStringLiteral("ID")).toLongLong(), first);
        EXPECT_TRUE(dlg.edJFile->text().endsWith(QStringLiteral("-one")));
        dlg.accept();
    });
    action("actJournals")->trigger();
}

TEST_F(ManagementTest, UntouchedCheckBoxesStoreFalseAndLongTextIsStoppedOrExplained)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        dlg.btnAddClick(); // stored at once, the check boxes untouched
        dlg.journalAction(RecordNavigator::Add);
        QTest::keyClicks(dlg.edName, QStringLiteral("Boxes"));
        dlg.journalAction(RecordNavigator::Save);
        // A text box takes no more than its field holds.
        QTest::keyClicks(dlg.dbArcExt, QStringLiteral("abcdefghijklmno"));
        EXPECT_EQ(dlg.dbArcExt->text(), QStringLiteral("abcdefghij"));
        EXPECT_EQ(dlg.edJFile->maxLength(), 250);
        dlg.accept();
    });
    action("actJournals")->trigger();
    const QString newest = QStringLiteral("(SELECT MAX(ID) FROM Upload)");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Upload WHERE ID=%1 AND Active=0 AND AutoArc=0").arg(newest))
                  .toInt(),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Names WHERE Name='Boxes' AND Reverse=0 AND ArcReverse=0")), 1);

    // A value the field cannot hold, set past the text box, is refused in words.
    whenShown([&] {
        dlg.tblUploads.setValue(QStringLiteral("ArcExt"), QStringLiteral("x").repeated(11));
        Prompt::setNextAnswer(QMessageBox::Ok);
        dlg.btnSavClick();
        EXPECT_TRUE(Prompt::lastText().contains(QStringLiteral("ArcExt is longer than 10 characters")))
            << Prompt::lastText().toStdString();
        EXPECT_FALSE(Prompt::lastText().contains(QStringLiteral("constraint"))) << Prompt::lastText().toStdString();
        dlg.tblUploads.cancel();
        dlg.reject();
    });
    action("actJournals")->trigger();
}

TEST_F(ManagementTest, TheUploadManagerOpensInItsListAndFixedDialogsCannotGrow)
{
    TdlgFileMan &dlg = part<TdlgFileMan>("dlgFileMan");
    window->pending().files = {QStringLiteral("/tmp/a.zip")};
    whenShown([&] {
        EXPECT_EQ(dlg.focusWidget(), dlg.lstFiles);
        EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
        dlg.reject();
    });
    action("actFileMan")->trigger();
    TdlgJournal &journal = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        // Centred on the screen, not over the main window.
        EXPECT_LE((journal.frameGeometry().center() - journal.screen()->availableGeometry().center()).manhattanLength(),
                  2);
        // The Site column is shown whole.
        journal.pages->setCurrentIndex(3);
        QApplication::processEvents();
        EXPECT_LE(journal.DBGrid1->horizontalHeader()->length(), journal.DBGrid1->viewport()->width());
        EXPECT_FALSE(journal.DBGrid1->horizontalScrollBar()->isVisible());
        EXPECT_GE(journal.DBGrid1->columnWidth(1), 100);
        journal.reject();
    });
    action("actJournals")->trigger();
}

TEST_F(ManagementTest, CalendarMarksTheDaysWithEntriesOfTheJournalAndMonthShown)
{
    QCalendarWidget *cal = window->calDate;
    auto bold = [cal](const QDate &day) { return cal->dateTextFormat(day).fontWeight() == QFont::Bold; };
    const QDate empty = kToday.addDays(-4);
    EXPECT_TRUE(bold(kToday));
    EXPECT_FALSE(bold(empty));

    // A stored entry marks its day; deleting the day's last entry clears it.
    window->calDateClick(empty);
    action("actNew")->trigger();
    EXPECT_TRUE(bold(empty));
    action("actDel")->trigger();
    EXPECT_FALSE(bold(empty));

    // Another month, then another journal: only the current journal's days count.
    cal->setCurrentPage(2020, 1);
    EXPECT_FALSE(bold(QDate(2020, 1, 1))) << "the entry belongs to the second journal";
    EXPECT_FALSE(bold(kToday)) << "a month not shown carries no marks";
    window->navNameNext();
    ASSERT_EQ(window->journalId(), 2);
    EXPECT_TRUE(bold(QDate(2020, 1, 1)));
    cal->setCurrentPage(kToday.year(), kToday.month());
    EXPECT_FALSE(bold(kToday));
    window->navNamePrior();
    EXPECT_TRUE(bold(kToday));

    // A purge of every entry leaves the month bare.
    whenShown([&] {
        part<TdlgPurge>("dlgPurge").rbAll->setChecked(true);
        part<TdlgPurge>("dlgPurge").accept();
    });
    action("actPurge")->trigger();
    for (QDate day(kToday.year(), kToday.month(), 1); day.month() == kToday.month(); day = day.addDays(1))
        EXPECT_FALSE(bold(day)) << day.toString(Qt::ISODate).toStdString();
}

TEST_F(ManagementTest, StartTakesTheDaysBackupAndRestorePutsItBack)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo::exists(dataPath("Backups/" + today + "/Journal.DAT")));
    EXPECT_TRUE(window->memLog->toPlainText().contains("Backup written to " + dataPath("Backups/" + today)));
    const int all = count(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    drop();
    ASSERT_TRUE(start());
    EXPECT_FALSE(window->memLog->toPlainText().contains("Backup written")) << "one a day";
    window->calDateClick(kToday);
    ASSERT_EQ(window->entries().count(), 2);

    window->database().run(QStringLiteral("DELETE FROM Journal WHERE Name=1"));
    window->calDateClick(kToday);
    ASSERT_EQ(window->entries().count(), 0);

    // Cancel in the list, then No to the question: nothing changes.
    whenShown([] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject(); });
    action("actRestore")->trigger();
    EXPECT_EQ(window->entries().count(), 0);

    whenShown([] {
        auto *dialog = qobject_cast<TdlgRestore *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->lstBackups->count(), 1);
        EXPECT_TRUE(dialog->lstBackups->item(0)->text().contains("entries"));
        dialog->accept();
    });
    Prompt::setNextAnswer(QMessageBox::Ok);
    action("actRestore")->trigger();
    EXPECT_EQ(Prompt::pendingAnswers(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal")), all);
    EXPECT_EQ(window->entries().count(), 2) << "the day's entries are listed again";
    EXPECT_TRUE(QFileInfo::exists(dataPath("Backups/" + today + "-2/Journal.DAT")))
        << "the replaced files are a backup of their own";
}

TEST_F(ManagementTest, NewFromDesignStoresTheTemplatesOfTheJournal)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM Templates"));
    whenShown([&] {
        dlg.pages->setCurrentIndex(1);
        const QList<QAction *> items = dlg.btnDesign->menu()->actions();
        auto item = [&](const QString &key) {
            for (QAction *a : items)
                if (a->data().toString() == key)
                    return a;
            return static_cast<QAction *>(nullptr);
        };
        ASSERT_NE(item("notebook"), nullptr);
        ASSERT_NE(item("fieldnotes"), nullptr);
        item("notebook")->trigger();
        EXPECT_EQ(dlg.dbTmpName->text(), QStringLiteral("Field Notes page (Notebook)")) << "the page is shown";
        EXPECT_TRUE(dlg.dbTemplate->toPlainText().contains("<h1>Field Notes</h1>"));
        EXPECT_FALSE(dlg.dbTemplate->toPlainText().contains("feed.xml")) << "no feed without a web address";
        // The demo journal is browsed as a folder: no address for a feed's links.
        Prompt::setNextAnswer(QMessageBox::Ok);
        item("feed")->trigger();
        EXPECT_TRUE(Prompt::lastText().startsWith("A feed needs the journal's web address"));
        EXPECT_EQ(dlg.dbTmpName->text(), QStringLiteral("Field Notes page (Notebook)")) << "no feed made";
        dlg.reject(); // stored already, as Add and Save would
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Templates")), before + 2);
    window->database().run(QStringLiteral("UPDATE Names SET WebSite='https://example.org/notes/index.html'"));
    whenShown([&] {
        dlg.pages->setCurrentIndex(0);
        dlg.tblNames.refresh();
        dlg.pages->setCurrentIndex(1);
        for (QAction *a : dlg.btnDesign->menu()->actions())
            if (a->data().toString() == QStringLiteral("feed"))
                a->trigger();
        EXPECT_EQ(dlg.dbTmpName->text(), QStringLiteral("Field Notes feed"));
        dlg.reject();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Templates")), before + 3);
}

TEST_F(ManagementTest, AMarkdownJournalIsChosenWithAQuestionAndTheEditorSpeaksIt)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        // The demo journal has entries: the change asks, and No keeps HTML.
        Prompt::setNextAnswer(QMessageBox::No);
        dlg.cmbEntryFormatChange(1);
        EXPECT_TRUE(Prompt::lastText().contains("Its 40 entries are not converted"))
            << Prompt::lastText().toStdString();
        EXPECT_EQ(dlg.cmbEntryFormat->currentText(), QStringLiteral("HTML"));
        Prompt::setNextAnswer(QMessageBox::Yes);
        dlg.cmbEntryFormatChange(1);
        EXPECT_EQ(dlg.cmbEntryFormat->currentText(), QStringLiteral("Markdown"));
        dlg.reject();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(settings().entryFormat(1), EntryFormat::Html) << "Cancel drops the choice";

    whenShown([&] {
        Prompt::setNextAnswer(QMessageBox::Yes);
        dlg.cmbEntryFormatChange(1);
        // A journal added asks nothing and takes its choice when stored.
        dlg.journalAction(RecordNavigator::Add);
        EXPECT_EQ(dlg.cmbEntryFormat->currentText(), QStringLiteral("HTML"));
        dlg.cmbEntryFormatChange(1);
        dlg.edName->setText(QStringLiteral("Third"));
        Q_EMIT dlg.edName->textEdited(QStringLiteral("Third"));
        dlg.journalAction(RecordNavigator::Save);
        dlg.journalAction(RecordNavigator::Prior);
        EXPECT_EQ(dlg.cmbEntryFormat->currentText(), QStringLiteral("HTML")) << "the second journal";
        dlg.accept();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(Prompt::pendingAnswers(), 0);
    EXPECT_EQ(settings().entryFormat(1), EntryFormat::Markdown);
    EXPECT_EQ(settings().entryFormat(scalar("SELECT ID FROM Names WHERE Name='Third'").toInt()), EntryFormat::Markdown);
    EXPECT_EQ(settings().entryFormat(2), EntryFormat::Html);

    // The editor of the Markdown journal inserts, colours and spells Markdown.
    ASSERT_EQ(window->journalId(), 1);
    EXPECT_TRUE(part<EditorSpelling>().marks().markdown());
    select(QStringLiteral("word"));
    action("actBold")->trigger();
    EXPECT_EQ(window->dbEntry->toPlainText(), QStringLiteral("**word**"));
    action("actPreview")->trigger();
    QFile preview(stagingPath() + QStringLiteral("/temp.htm"));
    ASSERT_TRUE(preview.open(QIODevice::ReadOnly));
    EXPECT_EQ(preview.readAll(), QByteArray("<HTML><BODY>\r\n<p><strong>word</strong></p>\r\n</BODY></HTML>\r\n"));
    window->dbEntry->setPlainText(QStringLiteral("A jornal `xqzt` [entri](http://wrnog.example/zzq)"));
    std::vector<int> marked;
    for (int at : {2, 11, 18, 35})
        marked.push_back(part<EditorSpelling>().marks().misspeltWordAt(at).second);
    EXPECT_EQ(marked, std::vector<int>({6, 0, 5, 0})) << "code and link targets are not spelt";
    Prompt::setNextAnswer(QMessageBox::No); // the change is not kept
    window->navNameNext();
    EXPECT_FALSE(part<EditorSpelling>().marks().markdown()) << "the second journal is HTML";
}

TEST_F(ManagementTest, EntriesOfAJournalThatIsGoneAreToldOfAndTakenIn)
{
    drop();
    {
        Database db(QStringLiteral("lost"));
        db.open(dataDir.path());
        for (const char *row :
             {"(9, '2025-01-02', '08:00:00', 'lost one')", "(0, '2025-01-03', '08:00:00', 'lost two')"})
            db.run(QStringLiteral("INSERT INTO Journal (Name, eDate, eTime, Entry) VALUES ") + QLatin1String(row));
    }
    ASSERT_TRUE(start());
    window->show();
    EXPECT_EQ(window->memLog->toPlainText().count(QStringLiteral("2 entries belong to no journal")), 1);

    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        dlg.pages->setCurrentIndex(2);
        EXPECT_TRUE(dlg.btnAdopt->isVisible());
        EXPECT_EQ(dlg.btnAdopt->text(), QStringLiteral("&Take in 2 Entries ..."));
        dlg.journalAction(RecordNavigator::Next); // into "Second"
        Prompt::setNextAnswer(QMessageBox::Ok);
        Prompt::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(dlg.btnAdopt, Qt::Key_Space);
        EXPECT_EQ(Prompt::lastText(), QStringLiteral("2 entries moved into Second."));
        EXPECT_FALSE(dlg.btnAdopt->isVisible());
        dlg.accept();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name=2 AND Entry LIKE 'lost%'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Name NOT IN (1, 2)")), 0);
}

TEST_F(ManagementTest, ALocalSiteShowsAsItsFolderAndAHostTakesNoLogin)
{
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    whenShown([&] {
        dlg.pages->setCurrentIndex(0);
        EXPECT_FALSE(dlg.dbFTP->isChecked()) << "the demo's site is a folder";
        EXPECT_FALSE(dlg.DBEdit2->isVisible()) << "no port";
        EXPECT_FALSE(dlg.DBEdit1->isVisible()) << "no host";
        EXPECT_TRUE(dlg.lblFolder->isVisible());
        EXPECT_EQ(dlg.lblFolder->text(), dataPath(QStringLiteral("site")));
        // The host's label and the kind's label differ.
        QStringList labels;
        for (int row = 0; row < dlg.siteForm->rowCount(); ++row)
            if (auto *label = qobject_cast<QLabel *>(dlg.siteForm->itemAt(row, QFormLayout::LabelRole)->widget()))
                labels << label->text();
        EXPECT_EQ(labels.count(QStringLiteral("FTP Site")), 1);
        EXPECT_TRUE(labels.contains(QStringLiteral("Host")));
        QTest::mouseClick(dlg.dbFTP, Qt::LeftButton);
        EXPECT_TRUE(dlg.DBEdit2->isVisible());
        EXPECT_FALSE(dlg.lblFolder->isVisible());
        // A host that holds a login and password is refused before it is stored.
        dlg.DBEdit1->setText(QStringLiteral("ftp://walker:secret@ftp.example.org"));
        Q_EMIT dlg.DBEdit1->textEdited(dlg.DBEdit1->text());
        Prompt::setNextAnswer(QMessageBox::Ok);
        dlg.siteAction(RecordNavigator::Save);
        EXPECT_EQ(Prompt::lastText(), QStringLiteral("The host holds a login and password: put them in the Login "
                                                     "and Password fields."));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sites WHERE FTP LIKE '%secret%'")), 0);
        EXPECT_EQ(dlg.DBEdit1->text(), QStringLiteral("ftp://walker:secret@ftp.example.org")) << "kept as typed";
        dlg.reject();
    });
    action("actJournals")->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sites WHERE FTP LIKE '%secret%'")), 0);
}

TEST_F(ManagementTest, DialogsAreWalkedWithTabAndLeftWithEscape)
{
    // Tab from the first field round to it again: every stop, none twice, and
    // Escape then cancels the dialog wherever the focus is.
    auto walk = [&](QDialog *d, QAction *command) {
        QList<QWidget *> stops;
        QTimer::singleShot(0, window.get(), [&, d] {
            QWidget *start = d->focusWidget();
            ASSERT_NE(start, nullptr) << d->windowTitle().toStdString() << " opens with a field to type in";
            for (QWidget *w = start; stops.size() < 60;) {
                stops << w;
                QTest::keyClick(w, Qt::Key_Tab);
                w = d->focusWidget();
                if (w == start)
                    break;
            }
            QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
            if (d->isVisible())
                d->done(-1); // Escape left it open: a fault, but end the run
        });
        command->trigger();
        EXPECT_EQ(d->result(), QDialog::Rejected) << d->windowTitle().toStdString();
        EXPECT_EQ(QSet<QWidget *>(stops.begin(), stops.end()).size(), stops.size())
            << d->windowTitle().toStdString() << " holds the focus in a field";
        return stops;
    };
    for (const auto &[dialog, command] :
         std::initializer_list<std::pair<QDialog *, const char *>>{{&part<TdlgOptions>("dlgOptions"), "actOptions"},
                                                                   {&part<TdlgLink>("dlgLink"), "actURL"},
                                                                   {&part<TdlgPurge>("dlgPurge"), "actPurge"},
                                                                   {&part<TdlgJournal>("dlgJournal"), "actJournals"},
                                                                   {&part<TdlgFileMan>("dlgFileMan"), "actFileMan"},
                                                                   {&part<TdlgEntries>("dlgEntries"), "actEntry"},
                                                                   {&window->newJournalDialog(), "actNewJournal"}})
        EXPECT_GT(walk(dialog, action(command)).size(), 3) << dialog->windowTitle().toStdString();

    // Where the layout reads in rows, Tab follows them: Find's search, where,
    // letter case, then its buttons; a date box is left at once.
    TfrmFind &find = part<TfrmFind>("frmFind");
    EXPECT_EQ(walk(&find, action("actFind")),
              QList<QWidget *>({find.edFind, find.rbCurr, find.rbAll, find.chkCase, find.btnFind, find.btnCancel}));
    TdlgArchive &archive = part<TdlgArchive>("dlgArchive");
    const QList<QWidget *> archiveStops = walk(&archive, action("actArchive"));
    ASSERT_EQ(archiveStops.size(), 4);
    EXPECT_EQ(archiveStops.mid(0, 2), QList<QWidget *>({archive.dtFrom, archive.dtTo}));

    // The template editor takes Tab as a move too, and Ctrl+Tab as a tab.
    TdlgJournal &dlg = part<TdlgJournal>("dlgJournal");
    QTimer::singleShot(0, window.get(), [&] {
        dlg.pages->setCurrentIndex(1);
        dlg.dbTemplate->setFocus();
        dlg.dbTemplate->moveCursor(QTextCursor::Start);
        QTest::keyClick(dlg.dbTemplate, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(dlg.dbTemplate->toPlainText().startsWith(u'\t'));
        QTest::keyClick(dlg.dbTemplate, Qt::Key_Tab);
        EXPECT_NE(dlg.focusWidget(), dlg.dbTemplate);
        dlg.reject();
    });
    action("actJournals")->trigger();
}
