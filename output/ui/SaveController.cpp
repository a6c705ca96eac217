#include "output/ui/SaveController.h"

#include "common/Folders.h"
#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/ThumbnailList.h"
#include "common/ui/ZoomImageView.h"
#include "engine/ui/ResultEditor.h"
#include "output/OutputFormats.h"
#include "output/ui/ResultView.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>

#include <algorithm>
#include <optional>

namespace mtv {

namespace {

// "Text (*.a;*.b)|*.a;*.b|..." -> "Text (*.a *.b);;..." as QFileDialog lists them.
QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const qsizetype paren = parts[i].indexOf(QLatin1Char('('));
        const QString name = (paren < 0 ? parts[i] : parts[i].left(paren)).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

class QtOutputDialogs final : public OutputDialogs {
public:
    QString chooseSaveFile(QWidget *parent, const QString &title, const QString &folder,
                           const QString &filter, int *filterIndex) override
    {
        const QFileInfo proposed(folder);
        QFileDialog dialog(parent, title, proposed.isDir() ? folder : proposed.absolutePath());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!proposed.isDir())
            dialog.selectFile(proposed.fileName());
        dialog.setFileMode(QFileDialog::AnyFile);
        // The written name may get an extension: SaveCollage asks about that one.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = QtNameFilters(filter);
        dialog.setNameFilters(filters);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        if (filterIndex)
            *filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return dialog.selectedFiles().constFirst();
    }

    bool setUpPrinter(QWidget *parent, QPrinter *printer) override
    {
        QPrintDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

SaveController::SaveController(QWidget *root, const Folders &folders, QObject *parent)
    : QObject(parent), root_(root), folders_(folders), dialogs_(std::make_unique<QtOutputDialogs>())
{
    setObjectName(QStringLiteral("SaveController"));

    // The page holds a framed panel named Viewer32; the zoomable view fills it.
    if (auto *frame = root->findChild<QWidget *>(QStringLiteral("Viewer32"))) {
        viewer_ = new ResultView(frame);
        viewer_->setObjectName(QStringLiteral("Viewer32View"));
        viewer_->setSmooth(true);
        delete frame->layout();
        auto *l = new QVBoxLayout(frame);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(viewer_);
        connect(viewer_, &ZoomImageView::mousePressed, this, &SaveController::Viewer32MouseDown);
        connect(viewer_, &ZoomImageView::mouseMoved, this, &SaveController::Viewer32MouseMove);
        connect(viewer_, &ZoomImageView::mouseReleased, this, &SaveController::Viewer32MouseUp);
        viewer_->installEventFilter(this);
    }

    zoomBar_ = root->findChild<QAbstractSlider *>(QStringLiteral("ZoomBar"));
    if (zoomBar_) {
        connect(zoomBar_, &QAbstractSlider::valueChanged, this, &SaveController::ZoomBarChange);
        if (viewer_)
            viewer_->setScale(zoomBar_->value() / 100.0);
    }
    for (const char *name : {"ZoomFitBtn", "Zoom100Btn"})
        if (auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, &SaveController::ZoomBarChange);
    if (auto *b = root->findChild<QAbstractButton *>(QStringLiteral("SaveBtn")))
        connect(b, &QAbstractButton::clicked, this, &SaveController::SaveCollage);
    if (auto *b = root->findChild<QAbstractButton *>(QStringLiteral("PrintBtn")))
        connect(b, &QAbstractButton::clicked, this, &SaveController::PrintCollage);
}

SaveController::~SaveController() = default;

ZoomImageView *SaveController::viewer() const
{
    return viewer_;
}

void SaveController::setEditor(ResultEditor *editor)
{
    if (editor_)
        editor_->disconnect(this);
    editor_ = editor;
    if (viewer_)
        viewer_->setEditor(editor);
    if (!editor_)
        return;
    // A region rendered again replaces the picture shown; the view keeps its zoom and place.
    connect(editor_, &ResultEditor::imageChanged, this, [this](const QImage &image) {
        if (viewer_ && collageDpi_ > 0)
            viewer_->setImage(image);
    });
    connect(editor_, &ResultEditor::selectionChanged, this, &SaveController::UpdateEditControls);
    connect(editor_, &ResultEditor::planChanged, this, &SaveController::UpdateEditControls);
    const auto wire = [this](const char *name, auto slot) {
        if (auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, editor_, slot);
    };
    wire("EditUndoBtn", [this] { editor_->undo(); });
    wire("EditRedoBtn", [this] { editor_->redo(); });
    wire("EditFrontBtn", [this] { editor_->bringToFront(); });
    wire("EditBackBtn", [this] { editor_->sendToBack(); });
    wire("EditRemoveBtn", [this] { editor_->remove(); });
    wire("EditPinBtn", [this] { editor_->togglePin(); });
    wire("EditSwapBtn", [this] {
        if (viewer_) {
            viewer_->beginSwap();
            viewer_->setFocus();
        }
    });
    UpdateEditControls();
}

void SaveController::setLibraryFiles(std::function<QStringList()> files)
{
    libraryFiles_ = std::move(files);
    if (viewer_)
        viewer_->setLibraryFiles(libraryFiles_);
    RefreshLibraryStrip();
}

void SaveController::RefreshLibraryStrip()
{
    auto *strip = root_->findChild<ThumbnailList *>(QStringLiteral("EditLibraryStrip"));
    if (!strip)
        return;
    const QStringList files = libraryFiles_ ? libraryFiles_() : QStringList();
    bool same = strip->count() == files.size();
    for (int i = 0; same && i < files.size(); ++i)
        same = strip->fileName(i) == files.at(i);
    if (same)
        return;
    strip->clear();
    QStringList captions;
    captions.reserve(files.size());
    for (const QString &file : files)
        captions << QFileInfo(file).fileName();
    strip->appendFiles(files, captions);
}

void SaveController::UpdateEditControls()
{
    const bool active = editor_ && editor_->isActive();
    const bool selected = active && editor_->selected() >= 0;
    const auto enable = [this](const char *name, bool on) {
        if (auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            b->setEnabled(on);
    };
    enable("EditUndoBtn", active && editor_->canUndo());
    enable("EditRedoBtn", active && editor_->canRedo());
    for (const char *name : {"EditFrontBtn", "EditBackBtn", "EditRemoveBtn", "EditPinBtn", "EditSwapBtn"})
        enable(name, selected);
    if (auto *pin = root_->findChild<QAbstractButton *>(QStringLiteral("EditPinBtn"))) {
        const QSignalBlocker block(pin);
        pin->setChecked(selected && editor_->plan().photos.at(editor_->selected()).pinned);
    }
    if (auto *label = root_->findChild<QLabel *>(QStringLiteral("EditStatusLabel"))) {
        label->setText(selected ? editor_->selectionText() : QString());
        label->setToolTip(label->text()); // the whole text where the row cuts it
    }
}

void SaveController::setDialogs(std::unique_ptr<OutputDialogs> dialogs)
{
    if (dialogs)
        dialogs_ = std::move(dialogs);
}

QImage SaveController::resultBitmap() const
{
    if (!viewer_)
        return {};
    // An edited collage is written as its plan now stands: the regions still rendering are waited for.
    if (editor_ && editor_->isActive() && collageDpi_ > 0)
        return editor_->finishedImage();
    if (!viewer_->image().isNull() || viewer_->contentSize().isEmpty())
        return viewer_->image();
    QImage blank(viewer_->contentSize(), QImage::Format_RGB888);
    blank.fill(Qt::white);
    return blank;
}

void SaveController::SetCollage(const QImage &image)
{
    collageDpi_ = image.isNull() ? 0 : std::max(1, DpiForDotsPerMeter(image.dotsPerMeterX()));
    emit statusText(QString()); // a line about a saved collage would now speak of another one
    RefreshLibraryStrip();
    // An opaque collage is shown as it is: a 24-bit copy of a poster would cost another half gigabyte.
    if (viewer_)
        viewer_->setImage(
            image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB888));
}

void SaveController::ShowLayoutPreview(const QImage &preview)
{
    collageDpi_ = 0;
    // The layout preview is no collage: there is nothing in it to edit.
    if (editor_)
        editor_->clear();
    if (viewer_)
        viewer_->setImage(preview.convertToFormat(QImage::Format_RGB888));
    FitCollageZoom();
}

bool SaveController::eventFilter(QObject *watched, QEvent *event)
{
    // The Save page may not have been shown yet when the first collage arrives: its fit waits
    // for the viewer's real size.
    if (watched == viewer_ && fitPending_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show) && viewer_->isVisible()) {
        fitPending_ = false;
        FitCollageZoom();
    }
    return QObject::eventFilter(watched, event);
}

void SaveController::PrepareResultViewer(QSize size)
{
    // Only the size is kept until a picture arrives: a blank print-size bitmap
    // would cost tens of megabytes for nothing.
    if (viewer_)
        viewer_->setCanvasSize(size);
}

void SaveController::FitCollageZoom()
{
    if (!viewer_ || !zoomBar_)
        return;
    const QSize result = viewer_->contentSize();
    // The view's room without scroll bars: whether they show depends on the old zoom.
    const QSize view = viewer_->maximumViewportSize();
    if (result.isEmpty() || view.isEmpty())
        return;
    // A hidden viewer (its page not shown yet, perhaps never laid out) may not have its real size:
    // the fit is done again once it shows.
    fitPending_ = !viewer_->isVisible();
    const double fit = qMin(double(view.width()) / result.width(), double(view.height()) / result.height());
    // A fit above 100 % (collage smaller than the view) is capped: Fit and 100% then both show it 1:1.
    const int minimum = qBound(1, Round(fit * 98), zoomBar_->maximum()); // 0 would hide the collage
    zoomBar_->setMinimum(minimum);
    viewer_->setScale(minimum / 100.0);
    const auto *defaultZoom = root_->findChild<QAbstractSlider *>(QStringLiteral("DefaultZoomBar"));
    const int steps = defaultZoom ? defaultZoom->value() : 0;
    zoomBar_->setValue(Round((zoomBar_->maximum() - minimum) * steps / 10.0 + minimum));
    // The bar may already have stood at that position (same collage size
    // again): the view must still follow it, not stay at the fit zoom.
    viewer_->setScale(zoomBar_->value() / 100.0);
}

void SaveController::ZoomBarChange()
{
    if (!zoomBar_)
        return;
    const QString who = sender() ? sender()->objectName() : QString();
    if (who == QLatin1String("Zoom100Btn"))
        zoomBar_->setValue(100);
    else if (who == QLatin1String("ZoomFitBtn"))
        zoomBar_->setValue(zoomBar_->minimum());
    if (viewer_)
        viewer_->setScale(zoomBar_->value() / 100.0);
}

bool SaveController::collageReadyForOutput()
{
    if (collageDpi_ > 0 && !resultBitmap().isNull())
        return true;
    UserPrompts::instance().information(iact(182));
    return false;
}

QString SaveController::suggestedSaveName() const
{
    const QString project = root_->property("projectName").toString();
    return project.isEmpty() ? QStringLiteral("collage") : project;
}

void SaveController::SaveCollage()
{
    if (!collageReadyForOutput())
        return;
    SaveTarget target;
    if (!chooseSaveTarget(&target))
        return;

    const auto *qualityEdit = root_->findChild<QSpinBox *>(QStringLiteral("QualityEdit"));
    const int jpegQuality = Round((qualityEdit ? qualityEdit->value() : 8) * 10.0);
    if (!MayOverwrite({target.path}, iact(190)))
        return;
    QString error;
    bool saved = false;
    {
        const BusyCursor busy;
        saved =
            SaveCollageImage(resultBitmap(), target.path, target.format, jpegQuality, collageDpi_, &error);
    }
    if (!saved) {
        UserPrompts::instance().warning(error);
        return;
    }
    saveFolder_ = QFileInfo(target.path).absolutePath();
    const QString done = iact(57) + QStringLiteral(" \"") + target.path + QLatin1Char('"');
    LogActivity(done);
    emit statusText(done);
    emit collageSaved();
}

bool SaveController::chooseSaveTarget(SaveTarget *target)
{
    const auto *saveBtn = root_->findChild<QAbstractButton *>(QStringLiteral("SaveBtn"));
    const QString title = saveBtn ? saveBtn->text().trimmed() : QString();
    const QString folder =
        saveFolder_.isEmpty() || !QDir(saveFolder_).exists() ? folders_.PictureFolder : saveFolder_;
    QString proposed = QDir(folder).filePath(suggestedSaveName() + QStringLiteral(".jpg"));
    for (;;) {
        int filterIndex = 1;
        const QString chosen =
            dialogs_->chooseSaveFile(root_, title, proposed, SaveDialogFilter(), &filterIndex);
        if (chosen.isEmpty())
            return false;
        *target = SaveTargetFor(chosen, filterIndex);
        const QString unwritten = UnwrittenPictureType(chosen);
        if (unwritten.isEmpty())
            return true;
        // The name would silently get another type: say so, and let the user pick again on No.
        const QString question =
            JoinLines({iact(193).arg(unwritten), iact(194).arg(QFileInfo(target->path).fileName())});
        if (UserPrompts::instance().question(question) == Answer::Yes)
            return true;
        proposed = chosen;
    }
}

void SaveController::PrintCollage()
{
    if (!collageReadyForOutput())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs_->setUpPrinter(root_, &printer))
        return;

    const int dpi = collageDpi_;
    const QImage copy = resultBitmap();
    if (copy.isNull())
        return; // nothing was ever shown: there is nothing to print
    const QSizeF inches(copy.width() / double(dpi), copy.height() / double(dpi));

    printer.setDocName(iact(58));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // A file has no paper of its own: its page is the collage's natural size.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
    }

    std::optional<BusyCursor> busy(std::in_place);
    QPainter painter;
    if (!painter.begin(&printer)) {
        busy.reset();
        UserPrompts::instance().warning(
            QStringLiteral("Cannot start printing on \"%1\"").arg(printer.printerName()));
        return;
    }
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QSizeF size(inches.width() * printer.resolution(), inches.height() * printer.resolution());
    const QRectF target(paper.left() + (paper.width() - size.width()) / 2,
                        paper.top() + (paper.height() - size.height()) / 2, size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Band by band, each band read in place: the print engine's own copy of
    // the pixels then stays a band's size, not a poster's.
    constexpr int BandRows = 512;
    const double rowHeight = size.height() / copy.height();
    for (int y = 0; y < copy.height(); y += BandRows) {
        const int rows = std::min(BandRows, copy.height() - y);
        const QImage band(copy.constScanLine(y), copy.width(), rows, copy.bytesPerLine(), copy.format());
        painter.drawImage(
            QRectF(target.left(), target.top() + y * rowHeight, target.width(), rows * rowHeight), band);
    }
    const bool printed = painter.end();
    busy.reset();
    if (!printed) {
        UserPrompts::instance().warning(
            QStringLiteral("Printing on \"%1\" failed").arg(printer.printerName()));
        return;
    }
    // Printed to a file, the file is where the collage went; on paper, the system's first printer.
    QString where = printer.outputFileName();
    if (where.isEmpty())
        where = QPrinterInfo::availablePrinterNames().value(0, printer.printerName());
    LogActivity(iact(59) + QStringLiteral(" \"") + where + QLatin1Char('"'));
}

void SaveController::Viewer32MouseDown(const QPoint &position, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    OldMousePos = position;
    mousedragging = true;
    if (viewer_)
        viewer_->viewport()->setCursor(Qt::SizeAllCursor);
}

void SaveController::Viewer32MouseMove(const QPoint &position)
{
    if (!mousedragging || !viewer_)
        return;
    viewer_->scrollBy(OldMousePos - position);
    OldMousePos = position;
    viewer_->viewport()->update();
}

void SaveController::Viewer32MouseUp(const QPoint &, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    mousedragging = false;
    if (viewer_)
        viewer_->viewport()->unsetCursor();
}

} // namespace mtv
