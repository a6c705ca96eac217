#pragma once
// The behaviour of the Effects page: one picture shown unfiltered
// (EffectViewLeft) and with the chosen effect (EffectViewRight), the effect
// parameters with their value labels, the common magnification and panning,
// and stepping through the library or the explorer's folder.
//
// Constructed by the main window once the pages exist; finds its controls by
// object name under root. The preview index lives in EffectState; the library
// list is read from LibraryState, the explorer's current items through
// explorerItems. Pictures to preview arrive through PreviewRequested.

#include "effects/PhotoEffect.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class QAbstractSlider;
class QComboBox;
class QWidget;

namespace mtv {

class ZoomImageView;
struct EffectState;
struct LibraryState;

// Height of the preview pictures; the effect never sees the full picture.
constexpr int PreviewHeight = 425;

class EffectsController : public QObject {
    Q_OBJECT
public:
    EffectsController(QWidget *root, EffectState &state, const LibraryState &library,
                      std::function<QStringList()> explorerItems, QObject *parent = nullptr);

    ZoomImageView *leftView() const { return left_; }
    ZoomImageView *rightView() const { return right_; }
    // The bars' values as the preview applies them.
    EffectParameters previewParameters() const;

public slots:
    // A picture chosen elsewhere (library, explorer) becomes the preview at index.
    void PreviewRequested(const QString &path, int index);
    // Loads path into EffectViewLeft at 425 pixels high and copies it to
    // EffectViewRight, without the effect. False when the file cannot be read.
    bool LoadPreviewPicture(const QString &path);
    void ShowEffect();
    // After the explorer opened a folder, and for the first preview: the
    // magnification that fits the preview into its view (25..200 %); a change
    // of it shows the effect. Made when the view is shown if it is hidden now.
    void FitPreviewMagnification();
    // Sizes FilterBox to the chosen effect's parameter rows.
    void LayOutFilterBox();
    void FXZoomBarChange();
    void ResetFilters();
    // NextBtn or PrevBtn (told apart by sender).
    void ShowNextPrevFx();

    void EffectViewLeftMouseDown(const QPoint &position, Qt::MouseButton button);
    void EffectViewLeftMouseMove(const QPoint &position);
    void EffectViewLeftMouseUp();

signals:
    // The effect was computed anew on the preview.
    void previewUpdated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showParameterRows(int effect);
    void layOutFilterBox(int effect);
    void setLabel(const char *name, int value) const;
    int bar(const char *name) const;
    void stepTo(int index, const QStringList &items);

    QWidget *root_;
    EffectState &state_;
    const LibraryState &library_;
    std::function<QStringList()> explorerItems_;
    ZoomImageView *left_ = nullptr;
    ZoomImageView *right_ = nullptr;
    QComboBox *colorBox_ = nullptr;
    QAbstractSlider *zoomBar_ = nullptr;

    bool resetting_ = false;
    bool fitPending_ = false;
    bool mousedragging = false;
    QPoint OldM, OldV;
};

} // namespace mtv
