#pragma once
// Keeps the user's work: knows which documents (the design, the library, the
// finished collage) changed since they were last saved or opened, asks before
// they would be lost, shows the unsaved mark in the title, writes them to a
// recovery folder every minute or so while something changed, and offers
// them back at the next start when the program did not end normally.
//
// The main window builds it after the page controllers and calls:
//   startWatching()        end of the first activation: what is shown counts as saved
//   OfferRecovery()        right after it: files a crashed instance left behind
//   MayLoseUnsaved(...)    before Exit (and before a project replaces the design)
//   EndNormally()          a confirmed exit: the recovery files go

#include "common/RecoveryFolder.h"
#include "layout/ProjectFile.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

class QTimer;
class QWidget;

namespace mtv {

class CollageController;
class LayoutController;
class LibraryController;
class ProjectController;
class SaveController;

// What would be lost; designName and libraryName may be empty.
struct UnsavedWork {
    bool design = false;
    bool library = false;
    bool collage = false;
    QString designName;
    QString libraryName;
    bool any() const { return design || library || collage; }
};

// "The design "Summer" and the collage have not been saved", in the language
// shown; empty when nothing is unsaved.
QString UnsavedWorkText(const UnsavedWork &work);

class WorkKeeper : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget *window = nullptr;
        LayoutController *layout = nullptr;
        ProjectController *projects = nullptr;
        LibraryController *library = nullptr;
        CollageController *collage = nullptr;
        SaveController *save = nullptr;
    };
    // recoveryRoot: the folder holding one subfolder per running instance.
    WorkKeeper(const Parts &parts, const QString &recoveryRoot, QObject *parent = nullptr);
    ~WorkKeeper() override;

    static constexpr int DefaultAutosaveMs = 60 * 1000;

    void startWatching();
    bool watching() const { return watching_; }
    UnsavedWork unsaved() const;
    // Asks, when any of the documents named is unsaved, with what would be
    // lost: Save saves each of them (false when one is still unsaved after,
    // e.g. its file dialog was cancelled), Discard is true, Cancel false.
    // True without asking when nothing named is unsaved.
    bool MayLoseUnsaved(bool design, bool library, bool collage);
    // Offers the newest folder a crashed instance left, then the next ones
    // until one is restored; declined ones are removed.
    void OfferRecovery();
    void EndNormally();

    void setAutosaveInterval(int ms);
    // Writes the recovery files now when something changed since the last
    // time; the files are written on a worker thread (autosaved() follows).
    void Autosave();
    QString recoveryFolder() const { return folder_.path(); }

signals:
    // The files of an autosave are on disk (ok) or failed (error says why).
    void autosaved(bool ok, const QString &error);

public slots:
    // The title shows "*" in front while anything is unsaved.
    void RefreshTitle();

private:
    struct Revisions {
        quint64 design = 0, library = 0, collage = 0;
        ProjectOptions options;
        bool operator==(const Revisions &) const = default;
    };
    Revisions current() const;
    void markDesignSaved();
    bool designUnsaved() const;
    bool collageUnsaved() const { return collageRevision_ != savedCollageRevision_; }
    bool restore(const QString &folder);

    Parts parts_;
    QString recoveryRoot_;
    RecoveryFolder folder_;
    bool watching_ = false;
    quint64 designRevision_ = 0, savedDesignRevision_ = 0;
    quint64 libraryRevision_ = 0;
    quint64 collageRevision_ = 0, savedCollageRevision_ = 0;
    ProjectOptions savedOptions_;
    Revisions autosaved_;
    // Restored folders stay until this instance's own autosave holds their work.
    QList<ClaimedRecovery> restoredFrom_;
    QTimer *autosaveTimer_ = nullptr;
    bool writing_ = false;
    QThreadPool writer_; // one thread: autosaves never overlap
};

} // namespace mtv
