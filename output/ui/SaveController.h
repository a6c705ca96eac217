#pragma once
// The behaviour of the Save page: the result viewer Viewer32 with its zoom bar
// and panning, saving the collage to a picture file and printing it.
//
// Constructed by the main window once the pages exist; finds its controls by
// object name under root and reads the output settings (QualitySlider,
// QualityEdit, DefaultZoomBar) when it needs them. The collage engine hands its
// result to SetCollage and then calls FitCollageZoom; the layout's flattened
// preview arrives through SetCollage too.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class QAbstractSlider;
class QPrinter;
class QWidget;

namespace mtv {

class ResultEditor;
class ResultView;
class ZoomImageView;
struct SaveTarget;
struct Folders;

// The two dialogs of the Save page. The program uses Qt's file and print
// dialogs; tests put in answers of their own (a file name, a PDF printer).
class OutputDialogs {
public:
    virtual ~OutputDialogs() = default;
    // Save dialog opening at folder (a folder, or a folder and a proposed file
    // name) with the "Text|patterns|..." filter list.
    // Returns the name as typed (empty: cancelled) and sets filterIndex to the
    // chosen entry, counted from 1.
    virtual QString chooseSaveFile(QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filter, int *filterIndex) = 0;
    // Print dialog for printer; false when cancelled.
    virtual bool setUpPrinter(QWidget *parent, QPrinter *printer) = 0;
};

class SaveController : public QObject {
    Q_OBJECT
public:
    SaveController(QWidget *root, const Folders &folders, QObject *parent = nullptr);
    ~SaveController() override;

    ZoomImageView *viewer() const;
    ResultView *resultView() const { return viewer_; }
    // The editor of the shape collage shown: the viewer edits through it, the edit buttons
    // drive it, and saving and printing write its plan's pixels.
    void setEditor(ResultEditor *editor);
    // The library's files, for the viewer's Replace entry.
    void setLibraryFiles(std::function<QStringList()> files);
    // The result bitmap: the collage, the flattened layout, or a blank canvas
    // of the prepared size.
    QImage resultBitmap() const;
    void setDialogs(std::unique_ptr<OutputDialogs> dialogs);

public slots:
    // The collage becomes the viewer's bitmap, as a 24-bit copy. Its resolution
    // (dots per metre) is the one saving and printing store.
    void SetCollage(const QImage &image);
    // The flattened layout shown until a collage exists: set and zoomed to fit,
    // as it is screen-sized rather than print-sized. Not saved nor printed.
    void ShowLayoutPreview(const QImage &preview);
    // Start-up: an empty result bitmap of the collage's size.
    void PrepareResultViewer(QSize size);
    // ZoomBar's minimum becomes the fit zoom, its position follows DefaultZoomBar.
    void FitCollageZoom();
    void SaveCollage();
    void PrintCollage();
    // ZoomBar changed, or ZoomFitBtn / Zoom100Btn clicked (told apart by sender).
    void ZoomBarChange();

    void Viewer32MouseDown(const QPoint &position, Qt::MouseButton button);
    void Viewer32MouseMove(const QPoint &position);
    void Viewer32MouseUp(const QPoint &position, Qt::MouseButton button);

    // Whether a collage (not the layout preview) is in the viewer.
    bool hasCollage() const { return collageDpi_ > 0; }

signals:
    // For the status line: where the collage was saved; empty once another collage is shown.
    void statusText(const QString &text);
    // The collage shown was written to a file.
    void collageSaved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // EditLibraryStrip lists the library's files as they are now.
    void RefreshLibraryStrip();
    // The edit buttons and EditStatusLabel as the editor's selection and history stand.
    void UpdateEditControls();
    // The collage's own resolution; false (and the user told) when there is no collage yet.
    bool collageReadyForOutput();
    QString suggestedSaveName() const;
    // The save dialog until the user picks a name we can write, or agrees to
    // the written type for a picture type we do not write; false: cancelled.
    bool chooseSaveTarget(SaveTarget *target);

    QWidget *root_;
    const Folders &folders_;
    ResultView *viewer_ = nullptr;
    ResultEditor *editor_ = nullptr;
    std::function<QStringList()> libraryFiles_;
    QAbstractSlider *zoomBar_ = nullptr;
    std::unique_ptr<OutputDialogs> dialogs_;
    int collageDpi_ = 0;      // resolution the shown collage was made for; 0: no collage
    bool fitPending_ = false; // a fit asked for while the viewer had no size yet
    QString saveFolder_;      // where the last collage was saved
    bool mousedragging = false;
    QPoint OldMousePos;
};

} // namespace mtv
