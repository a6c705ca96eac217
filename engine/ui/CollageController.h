#pragma once
// The behaviour of the Collage page: the option handlers and the creation
// driver behind CreateBtn.
//
// A creation takes a snapshot when it starts (every option, the layout's layer
// stack, the sizes, the library list, a fresh seed) and runs the engine on a
// worker thread, so the window stays responsive: progress reaches ProgBar and
// log lines reach the activity log through queued calls, in order, and the
// Cancel click sets a flag the engine polls. A shape collage is planned on the
// window's thread first (mask and placement at layout size are cheap), so the
// cropping question can be asked there before the heavy part starts.
//
// The main window builds it once the pages exist and connects:
//   collageReady(image)         -> the Save page's viewer (then its fit zoom); a
//                                  partial collage also gets the Save page's ResultNoteLbl
//   resultViewerPrepare(size)   -> the Save page's blank result of that size
//   savePageWanted()            -> the switch to the Save page
// BuildShapeMask() is the first activation's step that prepares the mask and
// the result viewer.
//
// Shape collages made by Create and New variant are kept as variants: their
// plans and the design they were drawn over, nothing drawn. VariantBackBtn and
// VariantForwardBtn render an earlier (or later) one again, exactly as it was
// made, through the same worker, progress and cancel path as a creation.
// Create starts a new list; the last MaxVariants are kept.
//
// A saved project keeps the plan of the collage shown (currentPlanText) when it
// was drawn over the design being saved; opening such a project draws that
// plan again (ShowProjectPlan) as the first of a new list of variants.
// The collage shown, when it is a kept variant, is edited through editor():
// every edit is kept with its variant (the edited plan and its undo history),
// so Back and Forward bring it back as it was left. New variant keeps the
// photos pinned in the plan shown and draws the others anew around them.

#include "engine/ArtworkCollage.h"
#include "engine/CollageOptions.h"
#include "engine/ShapeCollage.h"
#include "engine/ShapePlacement.h"
#include "engine/ui/ResultEditor.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QAbstractButton;
class QWidget;

namespace mtv {

class LayoutController;
struct LibraryState;
struct PageState;

// The collage options as the controls under root hold them now (controls that
// are missing keep the defaults of TCollageOptions).
TCollageOptions ReadCollageOptions(const QWidget *root);

class CollageController : public QObject {
    Q_OBJECT
public:
    CollageController(QWidget *root, PageState &page, LibraryState &library, CreationState &creation,
                      LayoutController *layout, QObject *parent = nullptr);
    // Cancels a running creation and waits for its worker to stop.
    ~CollageController() override;

    // The shape mask of the layout as it is, and the result viewer prepared
    // (blank, CollageWidth x CollageHeight) through resultViewerPrepare.
    void BuildShapeMask();
    const ShapeMaskImages &shapeMask() const { return shapeMask_; }

    // Cell size of the last shape-collage placement in collage pixels; 0 until the first.
    int cellWidth() const { return CellWidth; }
    int cellHeight() const { return CellHeight; }
    // How the last creation ended, and the seed it drew its random choices from.
    CollageOutcome lastOutcome() const { return lastOutcome_; }
    quint64 lastSeed() const { return lastSeed_; }
    bool isBusy() const { return creation_.CreationBusy; }

    // The colour of BackColShape (white until one is chosen).
    QColor backColour() const;
    void setBackColour(const QColor &colour);

    // The print resolution of the last collage shown (0 before the first).
    int lastDpi() const { return lastDpi_; }
    // Photos drawn by the last creation (the summary line's count).
    int lastPhotos() const { return lastPhotos_; }

    static constexpr int MaxVariants = 10;
    // The variants kept, oldest first, and the place of the one shown among them
    // (variantCount() when the collage shown is none of them: a cancelled or
    // failed run's part, an artwork collage).
    int variantCount() const { return int(variants_.size()); }
    int variantIndex() const { return variantIndex_; }
    const CollagePlan &variantPlan(int index) const { return variants_.at(index).plan; }
    QSize variantCell(int index) const { return variants_.at(index).cell; }
    // A plan brought back (a recovered collage) becomes the one variant kept and
    // is rendered over the layout as it is now, as Back and Forward render theirs.
    void ShowPlan(const CollagePlan &plan, QSize cell);

    // The plan of the collage shown (compact JSON, naming projectXml as its
    // design) when it was drawn over the layout and options as they are now;
    // empty when there is none or the design has changed since.
    QByteArray currentPlanText(const QString &projectXml) const;
    ResultEditor *editor() { return &editor_; }

    // The face finder, once photos were searched or a collage asked for faces (tests).
    std::shared_ptr<FaceFinder> faceFinder() const { return faceFinder_; }

public slots:
    void CreateCollage();
    // With "Keep faces visible" on, has the library's photos searched for faces in the
    // background, so that a Create finds them done; with it off, stops that search.
    void SearchLibraryFaces();
    // The same collage again with the next seed: another arrangement of the
    // same photos, decoded once (the engine's photo cache keeps them).
    void CreateVariant();
    // The variant before / after the one shown, rendered again from its plan.
    void ShowPreviousVariant();
    void ShowNextVariant();
    // Draws the plan a project kept over the design just opened, as a new
    // list of variants; a plan that cannot be read is logged and left.
    void ShowProjectPlan(const QByteArray &text);
    // OutputSizeLbl: pixels, centimetres and dpi of the collage the options give now.
    void UpdateOutputSize();
    void CancelCollage();
    void SettingsChange();
    void SetShadeColor();
    void BackColorChange();
    void BackColShapeChange();

signals:
    void collageReady(const QImage &image);
    void resultViewerPrepare(QSize size);
    void savePageWanted();
    // A creation went through its finish step (also after a cancel, an error or a No).
    void creationFinished();

private:
    struct Run;
    template <typename T> T *find(const char *name) const;
    void PickBackColour();
    void StartCreation(quint64 seed, bool variant);
    void StartRun(std::shared_ptr<Run> run);
    // Progress and log lines of run's engine to this thread; the cancel flag.
    void ConnectControl(Run &run);
    void ShowVariant(int index);
    // Renders plan again over snapshot, through the worker; replay: the variant
    // kept it comes from, -1 for a plan opened from a project.
    void ReplayPlan(const CollagePlan &plan, const LayoutSnapshot &snapshot, int replay);
    void BeginRun();
    // What run's result does to the variants kept (before FinishCreation shows it).
    void KeepVariant(const Run &run, const CollageResult &result);
    void UpdateVariantButtons();
    void ShowPrintCheck(const CollageResult &result);
    // Gives a shape collage that keeps faces visible the window's face finder (made on first
    // use); says once when the finder's data is missing.
    // The face finder, made on first need; false (said once in the activity log) when it cannot search.
    bool FaceFinderReady();
    void AttachFaceFinder(ShapeCollageInput &input);
    // The Save page's line under the collage: why it is not the whole collage (empty: it is).
    void ShowResultNote(const QString &note);
    void FinishCreation(const CollageResult &result, const QString &error);
    void SetButtonRunning(bool running);
    // The window's face finder (AttachFaceFinder's), for the crops centred on faces; null when
    // it cannot search.
    std::shared_ptr<FaceFinder> AvailableFaceFinder();
    // Finds the faces the layout's crops wait for, off this thread, and hands them to the layout.
    void FindLayoutFaces(const QStringList &files);
    // The same at once for whatever the layout still waits for (from the cache this costs nothing),
    // so that a collage drawn now cuts its layers where the page shows them cut.
    void SettleLayoutFaces();

    QWidget *root_;
    PageState &page_;
    LibraryState &library_;
    CreationState &creation_;
    QPointer<LayoutController> layout_;

    ShapeMaskImages shapeMask_;
    int CellWidth = 0, CellHeight = 0;
    CollageOutcome lastOutcome_ = CollageOutcome::Completed;
    quint64 lastSeed_ = 0;
    int runDpi_ = 0, lastDpi_ = 0, lastPhotos_ = 0;
    CollageType runType_ = CollageType::Shape;
    int runPhotosWanted_ = 0; // photo layers of an artwork collage
    // The library the left-out photos were last told for, and the files told.
    QStringList toldLibrary_;
    QSet<QString> toldLeftOut_;
    // One face finder for the window: its memory of the photos searched lasts between collages.
    std::shared_ptr<FaceFinder> faceFinder_;
    bool toldNoFaces_ = false;
    // Sizes before the creation, and as the creation set them (portrait exchanges them).
    QSize savedSize_, runSize_;
    std::atomic<bool> cancel_{false};
    QPointer<QAbstractButton> createBtn_;
    // A variant kept: enough to render it again, and nothing drawn.
    struct Variant {
        CollagePlan plan; // as edited
        LayoutSnapshot snapshot;
        QSize cell;
        PlanHistory history; // the edits made to it, for undo and redo once it is back
    };
    // The editor's plan and history go with the variant shown.
    void KeepEdits();
    LayoutSnapshot SnapshotForPlan(const CollagePlan &plan) const;
    QList<Variant> variants_;
    int variantIndex_ = 0;
    ResultEditor editor_;
    // One creation at a time; destroyed (and so waited for) before the members it uses.
    QThreadPool worker_;
    // The layout's face searches, one at a time; destroyed (and so waited for) first.
    QThreadPool faceWorker_;
};

} // namespace mtv
