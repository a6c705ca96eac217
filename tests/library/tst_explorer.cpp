// The explorer's folder tree: a folder chosen elsewhere is brought into view,
// and the tree never moves under the user while they scroll or click in it.

#include "library/ui/ExplorerBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

using namespace mtv;

class TestExplorer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString base_;
    QTreeView tree_;
    QStackedWidget stack_; // owns the two file views
    ExplorerBrowser *explorer_ = nullptr;

    QString folder(int i) const { return base_ + QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')); }
    QModelIndex indexOf(const QString &path) const
    {
        return static_cast<QFileSystemModel *>(tree_.model())->index(path);
    }
    bool inSight(const QString &path) const
    {
        const QModelIndex i = indexOf(path);
        return i.isValid() && tree_.viewport()->rect().contains(tree_.visualRect(i).center());
    }
    int scrolled() const { return tree_.verticalScrollBar()->value(); }
    void wheel(int notches)
    {
        const QPointF at = tree_.viewport()->rect().center();
        QWheelEvent e(at, tree_.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree_.viewport(), &e);
    }

private slots:
    void initTestCase()
    {
        // Many folders side by side, so the tree has far more rows than it shows.
        base_ = dir_.path() + QStringLiteral("/tree/");
        for (int i = 0; i < 80; ++i)
            QVERIFY(QDir().mkpath(folder(i)));
        auto *details = new QTreeView(&stack_);
        auto *thumbs = new QListView(&stack_);
        stack_.addWidget(details);
        stack_.addWidget(thumbs);
        explorer_ = new ExplorerBrowser(&tree_, details, thumbs, &stack_, this);
        tree_.resize(260, 300);
        tree_.show();
    }

    void folderChosenElsewhereComesIntoView()
    {
        explorer_->setPath(folder(5));
        QTRY_VERIFY_WITH_TIMEOUT(inSight(folder(5)), 5000);
        QCOMPARE(tree_.currentIndex(), indexOf(folder(5)));
    }

    // The user wheels away from the selected folder: neither a folder on its way
    // being read again nor hiding and showing the tree brings it back.
    void treeStaysWhereTheUserScrolled()
    {
        wheel(15);
        QTRY_VERIFY(!inSight(folder(5)));
        const int where = scrolled();

        QSignalSpy loaded(tree_.model(), SIGNAL(directoryLoaded(QString)));
        QVERIFY(QDir().mkpath(base_ + QStringLiteral("zz new")));
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(loaded.cbegin(), loaded.cend(),
                        [&](const QList<QVariant> &a) { return QDir(a[0].toString()) == QDir(base_); }),
            5000);
        QCoreApplication::processEvents();
        QCOMPARE(scrolled(), where);

        tree_.hide();
        tree_.show();
        QCoreApplication::processEvents();
        QCOMPARE(scrolled(), where);
    }

    // A click on a folder near the top edge opens it where it is.
    void clickedFolderStaysUnderThePointer()
    {
        const int where = scrolled();
        const QModelIndex target =
            tree_.indexAt(QPoint(20, tree_.visualRect(tree_.indexAt(QPoint(20, 2))).height() + 2));
        QVERIFY(target.isValid());
        const QString path = static_cast<QFileSystemModel *>(tree_.model())->filePath(target);
        QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, tree_.visualRect(target).center());
        QCOMPARE(QDir(explorer_->path()), QDir(path));
        QCoreApplication::processEvents();
        QCOMPARE(scrolled(), where);
        QCOMPARE(tree_.indexAt(tree_.visualRect(target).center()), target);

        // Chosen elsewhere again: the tree goes to it.
        explorer_->setPath(folder(70));
        QTRY_VERIFY_WITH_TIMEOUT(inSight(folder(70)), 5000);
    }
};

QTEST_MAIN(TestExplorer)
#include "tst_explorer.moc"
