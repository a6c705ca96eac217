#pragma once
// The editing state of a finished shape collage: its plan with the edits made
// to it (and their undo history), the photo selected, and the print-resolution
// image kept up to date with the plan.
//
// An edit changes the plan at once; the image is brought up to date for the
// region the edit touched only, on a worker thread, so the window never waits
// for it. A newer edit cancels a region render still running and renders the
// union of both regions instead. finishedImage() waits for (or does) what is
// left: what it returns is the edited plan's pixels, for saving and printing.
//
// No widgets here: the Save page's viewer (output/ui/ResultView) turns the
// pointer and the keys into the calls below and draws the selection.

#include "engine/CollagePlan.h"
#include "engine/LayerCompositor.h"
#include "engine/PhotoSource.h"
#include "engine/PlanEdit.h"
#include "engine/ShapeCollage.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace mtv {

class ResultEditor : public QObject {
    Q_OBJECT
public:
    explicit ResultEditor(QObject *parent = nullptr);
    // Cancels a region render still running and waits for it.
    ~ResultEditor() override;

    // A shape collage to edit: its plan, the page drawn around its photos, the
    // image rendered from it (collage pixels, with its resolution) and the
    // edits made to it before (a variant brought back keeps its history).
    void setCollage(const CollagePlan &plan, std::shared_ptr<LayerCompositor> layers, const QImage &image,
                    const PlanHistory &history = PlanHistory());
    // Nothing to edit (an artwork collage, a collage cut short, none yet).
    void clear();
    bool isActive() const { return active_; }

    const CollagePlan &plan() const { return history_.current(); }
    const PlanHistory &history() const { return history_; }
    // The image as far as it is up to date (regions may still be rendering).
    const QImage &image() const { return image_; }
    // The image with every edit rendered: waits for the region renders.
    QImage finishedImage();
    bool renderPending() const { return running_ || !dirty_.isEmpty(); }
    // Photos as the renders prepared them, kept so that a region drawn again prepares only
    // the photos an edit changed; a whole render of the collage shown may fill it too.
    PreparedPhotoCache *preparedPhotos() { return &prepared_; }
    // Worker threads for a region render (0: one per core); tests fix it.
    void setRenderThreads(int threads) { threads_ = threads; }

    // ---- selection ----
    int selected() const { return selected_; }
    void select(int index);
    // Selects the topmost photo at a point (collage pixels); -1 (selection cleared) on bare background.
    int selectAt(const QPointF &point);
    // The next photo up the stack (or down, backwards), wrapping round; the first when none is selected.
    void selectNext(bool backwards);
    // The topmost photo at a point (collage pixels), -1 for none; the selection stays.
    int photoAt(const QPointF &point) const;
    // A photo's turned box, frame included (collage pixels); empty for none.
    QPolygonF outline(int index) const;
    QPolygonF selectedOutline() const { return outline(selected_); }
    // "file name · N dpi": the selected photo and the resolution its own pixels print at.
    QString selectionText() const;

    // ---- edits of the selected photo; false when nothing changed ----
    bool moveBy(int dx, int dy);
    // Scales the box about its centre with its aspect kept.
    bool scaleBy(double factor);
    bool rotateBy(int degrees);
    bool bringToFront();
    bool sendToBack();
    bool remove();
    bool togglePin();
    // The selected photo shows file instead, in its box, treatment and place in the stack; a
    // photo cut to fill its box is cut for the new picture, around the faces the lookup gives,
    // and a plan that records faces records the new picture's.
    bool replaceWith(const QString &file);
    // Where replaceWith and swapWith ask for a picture's faces; none: a cut is centred.
    void setFaceLookup(std::function<PictureFaces(const QString &)> lookup)
    {
        faceLookup_ = std::move(lookup);
    }
    // The selected photo and photo other exchange their pictures; each is cut and its faces
    // recorded as replaceWith does.
    bool swapWith(int other);

    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    bool undo();
    bool redo();

signals:
    // Regions of the image were rendered again: the new picture to show.
    void imageChanged(const QImage &image);
    // The plan was edited, undone or redone (the selection may have moved with it).
    void planChanged();
    void selectionChanged();

private:
    struct Job;
    bool edit(const PlanEdit &change);
    // The region changed by an edit, undo or redo: the selection follows, the render starts.
    void changed(const QRect &region);
    void startRender();
    void collect();

    bool active_ = false;
    PlanHistory history_;
    std::unique_ptr<PhotoSource> sizeSource_; // the pictures' sizes, read from their headers
    PictureSizeFn sizes_;
    std::function<PictureFaces(const QString &)> faceLookup_;
    // The faces of file for photo index to show, when they matter: it is cut, or the plan records faces.
    PictureFaces facesFor(int index, const QString &file) const;
    std::shared_ptr<LayerCompositor> layers_;
    QImage image_;
    int selected_ = -1;
    int threads_ = 0;
    QRect dirty_;                  // changed regions no render has started on
    std::shared_ptr<Job> running_; // the region render in flight
    PreparedPhotoCache prepared_;
    QThreadPool worker_; // one region render at a time; destroyed (and so waited for) first
};

} // namespace mtv
