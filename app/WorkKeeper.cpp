/*
 * Tracks unsaved design, library and collage work through revision counters. The controllers'
 * signals bump these counters, and saves copy them into "saved" marks. Any difference puts a star
 * in the window title and triggers a save/discard/cancel prompt before work is lost. A timer
 * autosaves: state is copied on the window's thread, files are written on a single-thread pool
 * with the state file last, and the result comes back through a queued call. OfferRecovery claims
 * folders left by other instances, restores one on request, and removes the old folder only after
 * this instance's first successful autosave. startWatching must run first, because before it
 * nothing counts as unsaved and the timer stays stopped.
 */
#include "app/WorkKeeper.h"

#include "common/Functions.h"
#include "common/TextFile.h"
#include "common/UserPrompts.h"
#include "engine/CollagePlan.h"
#include "engine/ui/CollageController.h"
#include "engine/ui/ResultEditor.h"
#include "layout/DesignSnapshot.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/ProjectController.h"
#include "library/LibraryFiles.h"
#include "library/ui/LibraryController.h"
#include "output/ui/SaveController.h"
#include "settings/IniFile.h"
#include "settings/LanguageIO.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

namespace mtv {

Q_LOGGING_CATEGORY(lcKeep, "montavigo.app.keep")

namespace {

// The files of one autosave. The state file is written last: it says when the
// others were written and what they hold.
const QString kDesignFile = QStringLiteral("design.snapshot");
const QString kLibraryName = QStringLiteral("library"); // library.lst
const QString kPlanFile = QStringLiteral("collage.plan");
const QString kStateFile = QStringLiteral("state.ini");
const QString kSection = QStringLiteral("Recovery");

// For example, what = "design" and name = "Trip" gives: design "Trip". An empty name leaves just
// the word.
QString Named(const QString &what, const QString &name)
{
    return name.isEmpty() ? what : what + QStringLiteral(" \"") + name + QLatin1Char('"');
}

// Fails when the path is not a regular file, cannot be opened, or exceeds `limit`. Each message
// starts with the path.
bool ReadWholeFile(const QString &path, qint64 limit, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (f.size() > limit) {
        *error = path + QStringLiteral(": too large");
        return false;
    }
    *bytes = f.readAll();
    return true;
}

} // namespace

QString UnsavedWorkText(const UnsavedWork &work)
{
    // Collects one phrase per kind of unsaved work. An empty result gives an empty string.
    QStringList items;
    if (work.design)
        items << Named(iact(153), work.designName);
    if (work.library)
        items << Named(iact(154), work.libraryName);
    if (work.collage)
        items << iact(155);
    if (items.isEmpty())
        return {};
    QString list = items.takeLast();
    if (!items.isEmpty())
        list = items.join(QStringLiteral(", ")) + QLatin1Char(' ') + iact(156) + QLatin1Char(' ') + list;
    if (!list.isEmpty())
        list[0] = list[0].toUpper();
    // Adding the bools counts the kinds, so two or more choose template 91 and a single kind
    // chooses 90.
    return iact(work.design + work.library + work.collage > 1 ? 91 : 90).arg(list);
}

WorkKeeper::WorkKeeper(const Parts &parts, const QString &recoveryRoot, QObject *parent)
    : QObject(parent), parts_(parts), recoveryRoot_(recoveryRoot), folder_(recoveryRoot)
{
    // One writer thread keeps autosave writes from overlapping on the same files.
    writer_.setMaxThreadCount(1);
    connect(parts_.layout, &LayoutController::designEdited, this, [this] {
        // Every edit raises the revision. designUnsaved compares it with the revision recorded at
        // the last save.
        ++designRevision_;
        RefreshTitle();
    });
    connect(parts_.projects, &ProjectController::designMatchesProject, this, [this] {
        markDesignSaved();
        RefreshTitle();
    });
    // Replacing the design through the project controller asks about unsaved design work only.
    parts_.projects->setMayReplaceDesign([this] { return MayLoseUnsaved(true, false, false); });
    connect(parts_.library, &LibraryController::modifiedChanged, this, [this] {
        ++libraryRevision_;
        RefreshTitle();
    });
    connect(parts_.collage, &CollageController::collageReady, this, [this] {
        ++collageRevision_;
        RefreshTitle();
    });
    // An edit of the finished collage is a change of it like a new one.
    connect(parts_.collage->editor(), &ResultEditor::planChanged, this, [this] {
        ++collageRevision_;
        RefreshTitle();
    });
    connect(parts_.save, &SaveController::collageSaved, this, [this] {
        // A save records the revision current at that moment, so any later edit makes the collage
        // unsaved again.
        savedCollageRevision_ = collageRevision_;
        RefreshTitle();
    });
    autosaveTimer_ = new QTimer(this);
    autosaveTimer_->setObjectName(QStringLiteral("AutosaveTimer"));
    // The interval is set here, but the timer starts only in startWatching.
    autosaveTimer_->setInterval(DefaultAutosaveMs);
    connect(autosaveTimer_, &QTimer::timeout, this, &WorkKeeper::Autosave);
}

WorkKeeper::~WorkKeeper()
{
    // Pending writes capture `this`, so the destructor must wait for them.
    writer_.waitForDone();
}

void WorkKeeper::startWatching()
{
    // Whatever is loaded at start counts as saved. autosaved_ is set to the current revisions so
    // the first tick does not write unchanged work.
    markDesignSaved();
    savedCollageRevision_ = collageRevision_;
    watching_ = true;
    autosaved_ = current();
    autosaveTimer_->start();
    RefreshTitle();
}

void WorkKeeper::markDesignSaved()
{
    savedDesignRevision_ = designRevision_;
    savedOptions_ = parts_.projects->currentOptions();
}

bool WorkKeeper::designUnsaved() const
{
    // Changed project options alone make the design unsaved, even with no edit.
    return designRevision_ != savedDesignRevision_ || parts_.projects->currentOptions() != savedOptions_;
}

UnsavedWork WorkKeeper::unsaved() const
{
    UnsavedWork w;
    // Before startWatching every flag stays false, so the title has no star and nothing prompts.
    if (!watching_)
        return w;
    w.design = designUnsaved();
    w.library = parts_.library->isModified();
    w.collage = collageUnsaved();
    w.designName = parts_.window->property("projectName").toString();
    w.libraryName = parts_.library->shownLibrary();
    return w;
}

void WorkKeeper::RefreshTitle()
{
    // The title is set only when it actually changes.
    const QString title = (unsaved().any() ? QStringLiteral("*") : QString()) + MainCaption;
    if (parts_.window->windowTitle() != title)
        parts_.window->setWindowTitle(title);
}

bool WorkKeeper::MayLoseUnsaved(bool design, bool library, bool collage)
{
    // Only kinds that were asked about and are really unsaved lead to a prompt. If none remain,
    // true is returned without asking.
    UnsavedWork w = unsaved();
    w.design = w.design && design;
    w.library = w.library && library;
    w.collage = w.collage && collage;
    if (!w.any())
        return true;
    switch (UserPrompts::instance().saveDiscardCancel(UnsavedWorkText(w))) {
    case Answer::Yes: {
        if (w.design)
            parts_.projects->SaveProject();
        if (w.library)
            parts_.library->SaveLibrary();
        if (w.collage)
            parts_.save->SaveCollage();
        // A save dialog cancelled, or a write that failed: nothing is lost, and nothing goes on.
        const UnsavedWork after = unsaved();
        RefreshTitle();
        // For example, if the design saves but the library's dialog is cancelled, the result is
        // false and the caller stops.
        return !(w.design && after.design) && !(w.library && after.library) && !(w.collage && after.collage);
    }
    case Answer::No:
        return true;
    // Cancel, and any answer other than Yes or No, keeps the work and stops the caller.
    default:
        return false;
    }
}

// ---- Autosave ----

WorkKeeper::Revisions WorkKeeper::current() const
{
    // The options are part of the revisions, so changing only options also triggers an autosave.
    return {designRevision_, libraryRevision_, collageRevision_, parts_.projects->currentOptions()};
}

void WorkKeeper::setAutosaveInterval(int ms)
{
    autosaveTimer_->setInterval(ms);
}

void WorkKeeper::Autosave()
{
    // A skipped tick leaves autosaved_ unchanged, so the change is still picked up on a later
    // tick.
    if (!watching_ || writing_)
        return;
    const Revisions now = current();
    if (now == autosaved_)
        return;
    QString error;
    // An empty folder path means the recovery folder could not be made, and `error` holds why.
    const QString folder = folder_.ensure(&error);
    if (folder.isEmpty()) {
        qCWarning(lcKeep).noquote() << "no autosave:" << error;
        emit autosaved(false, error);
        return;
    }
    // Taken here, on the window's thread: cheap copies (pictures are shared).
    DesignState design = parts_.layout->designState();
    design.options = now.options;
    const QStringList library = parts_.library->entries();
    const int shown = parts_.collage->variantIndex();
    // A plan exists only when the shown variant index is below the variant count.
    const bool hasPlan = shown < parts_.collage->variantCount();
    const CollagePlan plan = hasPlan ? parts_.collage->variantPlan(shown) : CollagePlan();
    const QSize cell = hasPlan ? parts_.collage->variantCell(shown) : QSize();
    const UnsavedWork work = unsaved();
    IniFile state;
    // This ISO time is what OfferRecovery later shows to the user.
    state.writeString(kSection, QStringLiteral("Time"), QDateTime::currentDateTime().toString(Qt::ISODate));
    state.writeString(kSection, QStringLiteral("DesignName"), work.designName);
    state.writeString(kSection, QStringLiteral("LibraryName"), work.libraryName);
    state.writeBool(kSection, QStringLiteral("DesignUnsaved"), work.design);
    state.writeBool(kSection, QStringLiteral("LibraryUnsaved"), work.library);
    state.writeBool(kSection, QStringLiteral("CollageUnsaved"), work.collage);
    state.writeBool(kSection, QStringLiteral("Plan"), hasPlan);
    state.writeInteger(kSection, QStringLiteral("CellWidth"), cell.width());
    state.writeInteger(kSection, QStringLiteral("CellHeight"), cell.height());
    const QByteArray stateBytes = state.toText().toUtf8();

    writing_ = true;
    autosaved_ = now;
    // The task captures copies of everything it needs, plus `this` for the reply.
    writer_.start([this, folder, design, library, hasPlan, plan, stateBytes] {
        // The pictures are encoded and everything written here, off the window's thread.
        QString why;
        // Each write runs only if the previous one succeeded. The state file therefore goes last,
        // only after all the other files were written.
        bool ok = WriteTextBytes(folder + kDesignFile, WriteDesignSnapshot(design), &why) &&
                  WriteLibraryList(folder, kLibraryName, library, &why);
        if (ok && hasPlan)
            ok = WriteTextBytes(folder + kPlanFile, WriteCollagePlan(plan), &why);
        else if (ok)
            QFile::remove(folder + kPlanFile);
        if (ok)
            ok = WriteTextBytes(folder + kStateFile, stateBytes, &why);
        // The outcome is queued back to the window's thread, where writing_ and autosaved_ are
        // accessed.
        QMetaObject::invokeMethod(
            this,
            [this, ok, why] {
                writing_ = false;
                if (!ok) {
                    qCWarning(lcKeep).noquote() << "autosave failed:" << why;
                    autosaved_ = {}; // try again at the next tick
                } else {
                    // Folders restored from another instance are removed only once their content
                    // is safely kept in this instance's folder.
                    for (const ClaimedRecovery &done : std::as_const(restoredFrom_))
                        RemoveRecovery(done);
                    restoredFrom_.clear();
                }
                emit autosaved(ok, why);
            },
            Qt::QueuedConnection);
    });
}

// ---- Recovery ----

void WorkKeeper::OfferRecovery()
{
    // Handles the claimed folders in order. The first one the user restores ends the loop.
    for (const ClaimedRecovery &left : ClaimLeftRecoveries(recoveryRoot_)) {
        IniFile state;
        QString error;
        // An instance that never finished an autosave left nothing to offer.
        if (!QFileInfo::exists(left.path + kStateFile) || !state.load(left.path + kStateFile, &error)) {
            RemoveRecovery(left);
            continue;
        }
        const QDateTime when =
            QDateTime::fromString(state.readString(kSection, QStringLiteral("Time")), Qt::ISODate);
        // The autosave time is shown as hours and minutes in the system locale.
        const QString time = QLocale::system().toString(when.time(), QStringLiteral("HH:mm"));
        // Any answer other than Yes discards that folder.
        if (UserPrompts::instance().question(iact(92).arg(time)) != Answer::Yes) {
            RemoveRecovery(left);
            continue;
        }
        if (!restore(left.path)) {
            RemoveRecovery(left);
            continue;
        }
        // Kept again at once, in this instance's own folder; the old one goes when that is done.
        restoredFrom_.append(left);
        // An immediate autosave copies the restored work into this instance's folder. The break
        // means at most one recovery is restored per call.
        Autosave();
        break;
    }
}

bool WorkKeeper::restore(const QString &folder)
{
    IniFile state;
    QString error;
    state.load(folder + kStateFile, &error);
    QByteArray bytes;
    DesignState design;
    // The design is required: without it nothing is restored and the caller removes the folder.
    if (!ReadWholeFile(folder + kDesignFile, MaxDesignSnapshotBytes, &bytes, &error) ||
        !ReadDesignSnapshot(bytes, &design, &error)) {
        qCWarning(lcKeep).noquote() << "the recovered design cannot be read:" << error;
        UserPrompts::instance().warning(error);
        return false;
    }
    // The current design and options are captured before applying, so undo can return to them.
    DesignState before = parts_.layout->designState();
    before.options = parts_.projects->currentOptions();
    parts_.layout->applyDesign(design);
    // One undo step leads back to what the start showed.
    parts_.layout->commitChange(before, true);
    // The project name comes back from the state file, so the title and prompts show the recovered
    // name.
    parts_.window->setProperty("projectName", state.readString(kSection, QStringLiteral("DesignName")));

    // The library list is restored only when it was unsaved at autosave time. A read failure is
    // only logged.
    if (state.readBool(kSection, QStringLiteral("LibraryUnsaved"), false)) {
        QStringList lines;
        if (ReadLibraryList(LibraryListPath(folder, kLibraryName), &lines, &error))
            parts_.library->RestoreEntries(lines);
        else
            qCWarning(lcKeep).noquote() << "the recovered library cannot be read:" << error;
    }
    // The collage is drawn again from its plan, over the design just restored.
    if (state.readBool(kSection, QStringLiteral("Plan"), false) &&
        state.readBool(kSection, QStringLiteral("CollageUnsaved"), false)) {
        CollagePlan plan;
        if (ReadCollagePlanFile(folder + kPlanFile, &plan, &error))
            parts_.collage->ShowPlan(plan,
                                     QSize(state.readInteger(kSection, QStringLiteral("CellWidth"), 0),
                                           state.readInteger(kSection, QStringLiteral("CellHeight"), 0)));
        else
            qCWarning(lcKeep).noquote() << "the recovered collage plan cannot be read:" << error;
    }
    RefreshTitle();
    return true;
}

void WorkKeeper::EndNormally()
{
    // The timer is stopped and the running write awaited before the folder is removed, so no later
    // write can recreate its files.
    autosaveTimer_->stop();
    writer_.waitForDone();
    folder_.remove();
    for (const ClaimedRecovery &done : std::as_const(restoredFrom_))
        RemoveRecovery(done);
    restoredFrom_.clear();
}

} // namespace mtv
