/*
 * Drives the Effects page. It embeds two zoomable views into the page's placeholder frames and
 * wires the effect list, parameter sliders, magnification bar and stepping buttons, each found by
 * object name. It recomputes the filtered preview whenever one of them changes. A picture is
 * loaded once at PreviewHeight into the left view and copied to the right; ShowEffect then runs
 * ApplyPhotoEffect on a copy of the left image and puts the result on the right, so the effect
 * always starts from the unfiltered picture. The preview index is shared through EffectState, and
 * the resetting_, fitPending_ and mousedragging flags coordinate slider resets, delayed fitting
 * and joint panning of both views.
 */
#include "effects/ui/EffectsController.h"

#include "common/ImportPolicy.h"

#include "common/Functions.h"
#include "common/ui/ZoomImageView.h"
#include "effects/EffectState.h"
#include "library/LibraryState.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QTimer>

#include <algorithm>

namespace mtv {

namespace {

// The controls of each parameter row of FilterBox, top to bottom.
const char *const kHueRow[] = {"Label5", "HueBar", "Label53"};
const char *const kSatRow[] = {"Label51", "SatBar", "Label54"};
const char *const kBlurRow[] = {"Label6", "BlurBar", "Label55"};
const char *const kSharpRow[] = {"Label49", "SharpBar", "Label48"};
const char *const kContrastRow[] = {"Label13", "ContrastBar", "Label46"};

// Gives frame a new layout holding only a ZoomImageView inside a 2-pixel margin; a missing frame
// gives nullptr, which every later use of left_ and right_ checks.
ZoomImageView *EmbedView(QWidget *frame, const QString &name)
{
    if (!frame)
        return nullptr;
    auto *view = new ZoomImageView(frame);
    view->setObjectName(name);
    view->setSmooth(true);
    // A widget can have only one layout, so the old one is deleted before the new QVBoxLayout is
    // installed on frame.
    delete frame->layout();
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(view);
    return view;
}

// Decodes path small enough for a preview: formats that can decode at a
// reduced size (JPEG) skip most of the work on large photos.
// Decoded through the import policy at about twice the preview height, so a
// camera photo loads quickly and a damaged or hostile file is refused.
QImage ReadForPreview(const QString &path)
{
    // The bound is 850 x 850 pixels for PreviewHeight 425, leaving pixels to spare for the
    // downscale in LoadPreviewPicture; a failed read gives a null image, which LoadPreviewPicture
    // refuses.
    PictureReadOptions options;
    options.scaling = PictureScaling::Cover;
    const LoadedPicture loaded = ReadPicture(path, QSize(2 * PreviewHeight, 2 * PreviewHeight), options);
    return loaded.ok() ? loaded.image : QImage();
}

} // namespace

EffectsController::EffectsController(QWidget *root, EffectState &state, const LibraryState &library,
                                     std::function<QStringList()> explorerItems, QObject *parent)
    : QObject(parent), root_(root), state_(state), library_(library), explorerItems_(std::move(explorerItems))
{
    setObjectName(QStringLiteral("EffectsController"));

    left_ = EmbedView(root->findChild<QWidget *>(QStringLiteral("EffectViewLeft")),
                      QStringLiteral("EffectViewLeftView"));
    right_ = EmbedView(root->findChild<QWidget *>(QStringLiteral("EffectViewRight")),
                       QStringLiteral("EffectViewRightView"));
    // Both views report to the same three handlers, so a drag started in either one pans the two
    // together.
    for (ZoomImageView *v : {left_, right_})
        if (v) {
            connect(v, &ZoomImageView::mousePressed, this, &EffectsController::EffectViewLeftMouseDown);
            connect(v, &ZoomImageView::mouseMoved, this, &EffectsController::EffectViewLeftMouseMove);
            connect(v, &ZoomImageView::mouseReleased, this, &EffectsController::EffectViewLeftMouseUp);
        }

    // Choosing another effect lays out FilterBox again and recomputes the preview.
    colorBox_ = root->findChild<QComboBox *>(QStringLiteral("ColorBox"));
    if (colorBox_)
        connect(colorBox_, &QComboBox::currentIndexChanged, this, &EffectsController::ShowEffect);

    zoomBar_ = root->findChild<QAbstractSlider *>(QStringLiteral("FXZoomBar"));
    // The magnification bar and all five parameter bars share FXZoomBarChange, which refreshes the
    // value labels, applies the magnification and reruns the effect.
    for (const char *name : {"FXZoomBar", "HueBar", "SatBar", "BlurBar", "SharpBar", "ContrastBar"})
        if (auto *s = root->findChild<QAbstractSlider *>(QString::fromLatin1(name)))
            connect(s, &QAbstractSlider::valueChanged, this, &EffectsController::FXZoomBarChange);
    // The views start at the bar's current value, e.g. 100 gives scale 1.0, before any change
    // signal arrives.
    if (zoomBar_)
        for (ZoomImageView *v : {left_, right_})
            if (v)
                v->setScale(zoomBar_->value() / 100.0);

    if (auto *b = root->findChild<QAbstractButton *>(QStringLiteral("ResetFXBtn")))
        connect(b, &QAbstractButton::clicked, this, &EffectsController::ResetFilters);
    for (const char *name : {"NextBtn", "PrevBtn"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, &EffectsController::ShowNextPrevFx);

    // The settings are laid out for the chosen effect whether or not a
    // picture is previewed yet.
    LayOutFilterBox();
    // Lets eventFilter notice the right view being shown or resized, for a fit that
    // FitPreviewMagnification had to postpone.
    if (right_)
        right_->installEventFilter(this);
}

void EffectsController::LayOutFilterBox()
{
    // A combo box with no selection reports -1, which is clamped to effect 0.
    layOutFilterBox(colorBox_ ? qMax(0, colorBox_->currentIndex()) : 0);
}

bool EffectsController::eventFilter(QObject *watched, QEvent *event)
{
    // A fit asked for while the page was hidden is made once the view has its real size.
    if (watched == right_ && fitPending_ && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, &EffectsController::FitPreviewMagnification);
    return false;
}

int EffectsController::bar(const char *name) const
{
    // A bar missing from the page reads as 0, the neutral value of every parameter.
    const auto *s = root_->findChild<QAbstractSlider *>(QString::fromLatin1(name));
    return s ? s->value() : 0;
}

EffectParameters EffectsController::previewParameters() const
{
    EffectParameters p;
    p.hue = bar("HueBar");
    p.saturation = bar("SatBar");
    p.blur = bar("BlurBar");
    p.sharpness = bar("SharpBar");
    p.contrast = bar("ContrastBar");
    if (const auto *vary = root_->findChild<QAbstractButton *>(QStringLiteral("CBHueVary")))
        p.varyHue = vary->isChecked();
    // hueDraw keeps its default 0; preview marks these parameters as the Effects page's rather
    // than a collage photo's.
    p.preview = true;
    return p;
}

void EffectsController::PreviewRequested(const QString &path, int index)
{
    // Judged before loading: only a picture arriving while the right view is empty gets fitted.
    const bool first = !right_ || right_->image().isNull();
    state_.PreviewIndex = index;
    // The first picture opens fitted to the views; later ones keep the user's magnification.
    if (LoadPreviewPicture(path) && first)
        FitPreviewMagnification();
}

bool EffectsController::LoadPreviewPicture(const QString &path)
{
    const QImage picture = ReadForPreview(path);
    // A null or zero-height picture is refused before the division below.
    if (picture.isNull() || picture.height() <= 0)
        return false;
    // The width keeps the aspect ratio at PreviewHeight, e.g. a 1700 x 850 picture becomes 850 x
    // 425; it is never below 1 pixel.
    const int width = qMax(1, Round(double(picture.width()) / picture.height() * PreviewHeight));
    const QImage preview =
        picture.scaled(width, PreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both views get the same unfiltered picture; ShowEffect later replaces only the right one.
    if (left_)
        left_->setImage(preview);
    if (right_)
        right_->setImage(preview);
    return true;
}

void EffectsController::showParameterRows(int effect)
{
    auto show = [this](const char *name, bool visible) {
        if (auto *w = root_->findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(visible);
    };
    // Colour filter: hue, saturation and the per-photo hue; manual filter: all
    // five bars and Reset; every other effect has no parameters.
    const bool colourFilter = effect == 4, manual = effect == 5;
    for (const char *name : kHueRow)
        show(name, colourFilter || manual);
    for (const char *name : kSatRow)
        show(name, colourFilter || manual);
    show("CBHueVary", colourFilter);
    for (const char *name : kBlurRow)
        show(name, manual);
    for (const char *name : kSharpRow)
        show(name, manual);
    for (const char *name : kContrastRow)
        show(name, manual);
    show("ResetFXBtn", manual);
}

void EffectsController::layOutFilterBox(int effect)
{
    showParameterRows(effect);
    if (auto *box = root_->findChild<QWidget *>(QStringLiteral("FilterBox"))) {
        // Base heights are 205 for the colour filter, 360 for the manual filter and 72 for the
        // effect list alone, passed through Scaled before being compared with the layout's need.
        const int height = Scaled(effect == 4 ? 205 : effect == 5 ? 360 : 72);
        // Large fonts must not squeeze the visible controls into each other.
        int needed = 0;
        if (QLayout *l = box->layout()) {
            // Invalidating makes the layout recompute its minimum for the rows just shown or
            // hidden.
            l->invalidate();
            needed = l->minimumSize().height();
        }
        box->setFixedHeight(qMax(height, needed));
    }
}

void EffectsController::ShowEffect()
{
    const int effect = colorBox_ ? qMax(0, colorBox_->currentIndex()) : 0;
    layOutFilterBox(effect);
    // Without a previewed picture (index below 0) only the layout changes.
    if (state_.PreviewIndex < 0)
        return;
    if (!left_ || !right_ || left_->image().isNull())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Working on a copy of the unfiltered left picture means repeated runs never stack one effect
    // on another.
    QImage filtered = left_->image();
    // Errors are logged by the effect itself; the view shows what it reached.
    ApplyPhotoEffect(filtered, effect, previewParameters());
    right_->setImage(filtered);
    QApplication::restoreOverrideCursor();
    emit previewUpdated();
}

void EffectsController::FitPreviewMagnification()
{
    if (!zoomBar_ || !right_ || right_->image().isNull())
        return;
    // A hidden view has no size of its own yet: fit when it is shown.
    fitPending_ = !right_->isVisible();
    if (fitPending_)
        return;
    const QSize room = right_->maximumViewportSize();
    const QSize picture = right_->image().size();
    // The smaller ratio fits both sides, e.g. a 600 x 400 viewport and an 850 x 425 picture give
    // min(0.706, 0.941), about 71 %.
    const double scale = std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
    const int fit = Round(100.0 * scale);
    // Clamped to the bar's range; setValue emits valueChanged only when the value differs, and
    // that applies the scale and reruns the effect through FXZoomBarChange.
    zoomBar_->setValue(qBound(zoomBar_->minimum(), fit, zoomBar_->maximum()));
}

void EffectsController::setLabel(const char *name, int value) const
{
    if (auto *l = root_->findChild<QLabel *>(QString::fromLatin1(name)))
        l->setText(QString::number(value));
}

void EffectsController::FXZoomBarChange()
{
    // Each value label mirrors its bar, except that the sharpness label shows five times its bar,
    // so 0..20 reads 0..100.
    setLabel("Label53", bar("HueBar"));
    setLabel("Label54", bar("SatBar"));
    setLabel("Label55", bar("BlurBar"));
    setLabel("Label48", bar("SharpBar") * 5);
    setLabel("Label46", bar("ContrastBar"));
    // During ResetFilters each setValue lands here, and this return skips those scale and effect
    // runs so that only the final call does them.
    if (resetting_)
        return;
    // Without a zoom bar the scale is 1.0.
    const double scale = (zoomBar_ ? zoomBar_->value() : 100) / 100.0;
    for (ZoomImageView *v : {left_, right_})
        if (v)
            v->setScale(scale);
    // The effect reruns even when only the magnification moved; the viewports are then repainted
    // at the new scale.
    ShowEffect();
    for (ZoomImageView *v : {left_, right_})
        if (v)
            v->viewport()->update();
}

void EffectsController::ResetFilters()
{
    // The flag keeps each setValue from rerunning the effect; the single FXZoomBarChange at the
    // end updates labels and preview once.
    resetting_ = true;
    for (const char *name : {"HueBar", "SatBar", "BlurBar", "SharpBar", "ContrastBar"})
        if (auto *s = root_->findChild<QAbstractSlider *>(QString::fromLatin1(name)))
            s->setValue(0);
    resetting_ = false;
    FXZoomBarChange();
}

void EffectsController::ShowNextPrevFx()
{
    // Both buttons share this slot; any sender other than PrevBtn, or none, steps forward.
    const bool previous = sender() && sender()->objectName() == QLatin1String("PrevBtn");
    state_.PreviewIndex += previous ? -1 : 1;
    // A library of fewer than two files falls back to the explorer's current items, which are
    // stepped only if there are at least two of them.
    if (library_.LibraryFileList.size() < 2) {
        const QStringList items = explorerItems_ ? explorerItems_() : QStringList();
        if (items.size() > 1)
            stepTo(state_.PreviewIndex, items);
        return;
    }
    stepTo(state_.PreviewIndex, library_.LibraryFileList);
}

void EffectsController::stepTo(int index, const QStringList &items)
{
    // Stepping wraps around: in a list of 5, index 5 becomes 0 and -1 becomes 4; the wrapped index
    // is stored even when the file is then skipped.
    const int last = int(items.size()) - 1;
    if (index > last)
        index = 0;
    else if (index < 0)
        index = last;
    state_.PreviewIndex = index;
    // A library entry whose file went away is skipped quietly.
    if (!QFileInfo(items.at(index)).isFile())
        return;
    LoadPreviewPicture(items.at(index));
    // The effect is rerun on the new picture, since LoadPreviewPicture leaves the right view
    // unfiltered.
    ShowEffect();
}

void EffectsController::EffectViewLeftMouseDown(const QPoint &position, Qt::MouseButton)
{
    mousedragging = true;
    for (ZoomImageView *v : {left_, right_})
        if (v)
            v->viewport()->setCursor(Qt::SizeAllCursor);
    // The left view's scroll position is the start for both views, as they are always scrolled
    // together.
    OldV = left_ ? left_->scrollPosition() : QPoint();
    OldM = position;
}

void EffectsController::EffectViewLeftMouseMove(const QPoint &position)
{
    if (!mousedragging)
        return;
    // The content follows the mouse: from scroll (100, 50) with a press at (200, 200), a move to
    // (230, 190) gives (70, 60), set on both views so they stay aligned.
    const QPoint to = OldV + OldM - position;
    for (ZoomImageView *v : {left_, right_})
        if (v)
            v->setScrollPosition(to);
}

void EffectsController::EffectViewLeftMouseUp()
{
    mousedragging = false;
    for (ZoomImageView *v : {left_, right_})
        if (v)
            v->viewport()->unsetCursor();
}

} // namespace mtv
