#pragma once
// The behaviour of the Layout page: page and collage sizes, the layer stack
// shown by LayOutView and its mirrors (CollageView, the mini viewer Viewer),
// the galleries, placing dropped elements and the edit buttons.
//
// Constructed by the main window once the pages exist; finds its controls by
// object name under root. The layer stack and the editing state live in the
// main window (LayoutState) and are handed in by reference, as is PageState.
//
// Other parts of the program use:
//   ShapeLayerIndex(), layers(), SyncLayoutMirrors()      the layer model
//   RenderLayoutPreview()                                 flattened page -> layoutPreviewRendered
//   FillBackgroundLayer(colour), RestoreBackgroundLayer() "No background" on/off (BackColorChange)
//   layoutView(), collageView(), miniViewer()             the three canvases
// and the signals below for what other pages do in answer.

#include "common/Folders.h"
#include "common/PicturePrefetch.h"
#include "layout/GalleryFolders.h"
#include "layout/LayoutHistory.h"
#include "layout/LayoutState.h"
#include "layout/PageState.h"

#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>

#include <functional>
#include <optional>

class QAbstractButton;
class QTabWidget;

namespace mtv {

class LayerCanvas;
class ThumbnailList;

class LayoutController : public QObject {
    Q_OBJECT
public:
    LayoutController(QWidget *root, PageState &page, LayoutState &state, const Folders &folders,
                     QObject *parent = nullptr);

    // Start loader: captions of the artwork galleries off, layer 1 added
    // empty above the background, aspect lock on for mouse resizing.
    void PrepareLayoutView();
    // Picks the first activation's random background and starts decoding it on
    // another thread, so the window is built and shown meanwhile. Call once
    // the galleries are filled.
    void PrefetchStartupBackground();
    // First activation, steps 6 to 8: the page size, a random background, shape 2.
    void StartupSetImageSize();
    void PlaceStartupBackground();
    void PlaceStartupShape();

    LayerStack &layers() { return state_.Layers; }
    LayoutState &state() { return state_; }
    const PageState &page() const { return page_; }
    quint8 ShapeLayerIndex() const;
    LayerCanvas *layoutView() const { return view_; }
    LayerCanvas *collageView() const { return collageView_; }
    LayerCanvas *miniViewer() const { return miniViewer_; }
    ThumbnailList *gallery(int dragSource) const;
    // The picture the last drop loaded (the loader's picture).
    const QImage &loaderPicture() const { return loader_; }
    // The picture of the Shape gallery item at SelectedItem, sized for the
    // page (not yet fitted); null when there is none. Opening a project
    // rebuilds its shape layer with it.
    QImage BuildShapePicture();
    // The picture layer 0 was fitted from, for later page changes to refit
    // (set by a background drop, or by opening a project).
    void setBackgroundSource(const QImage &source) { backgroundSource_ = source; }

    // Undo and redo. designState() is the design as shown now; a change made
    // since before becomes one undo step (nothing when the design is the
    // same); newDesign starts the history afresh (a project was opened).
    DesignState designState() const;
    // designState() with the page options (collage type, "No background" and
    // its colour) as they were before the option just changed: the step an
    // option's own handler records.
    DesignState designBeforeOption() const;
    void commitChange(const DesignState &before, bool newDesign = false);
    // How undo reads and puts back every option a project stores (the project
    // page owns those controls); a step that opened a project carries them.
    void setOptionAccess(std::function<ProjectOptions()> read,
                         std::function<void(const ProjectOptions &)> apply)
    {
        readOptions_ = std::move(read);
        applyOptions_ = std::move(apply);
    }
    // Shows state: paper size, orientation and background mode as recorded,
    // the layers scaled to the page shown now.
    void applyDesign(const DesignState &state);
    const LayoutHistory &history() const { return history_; }
    void clearHistory();

    // Crops centred on faces. With "Keep faces visible" (CBKeepFaces) a photo
    // layer whose box has other proportions than its photo is cut to the box
    // (PhotoLayerCrop) and the Fill background is cut around its faces; the
    // crops are kept in the layers (Layer::crop), so the collage cuts the same.
    // Faces come from the window's face finder: facesWanted asks for the files
    // whose faces are not known yet, setFaces brings them (boxes as fractions
    // of each picture as shown). Until they come the crops are centred.
    void setFaces(const QHash<QString, QList<QRectF>> &faces);
    // Files the crops of the page would use the faces of, whose faces are not known yet.
    QStringList filesWantingFaces() const;
    // Every crop set anew from the faces known and the option; true when one changed.
    bool updateFaceCrops();

    // Layer 0 of LayOutView and CollageView in one colour, or back to BackgroundCopy.
    void FillBackgroundLayer(const QColor &colour);
    void RestoreBackgroundLayer();

public slots:
    void SetImageSize();
    void FitLayoutPage();
    void SyncOrientationButtons(QObject *sender);
    void LayoutTabChanged(int page);
    void AddArtwork();
    void AddUserArtwork(mtv::ThumbnailList *gallery, const QString &subfolder, const QString &chosenFolder);
    void SetCollageType();
    void ShapeViewImageSelect(int index);
    void FillArtworkGalleries();
    // The selected item of a picture gallery: the user's file is deleted, a
    // shipped one hidden from then on (RemoveGalleryFile), after a question.
    void RemoveGalleryItem(int dragSource);
    void AddFolderToGallery(mtv::ThumbnailList *gallery, const QString &folder);
    void AddProjectFolderToGallery(mtv::ThumbnailList *gallery, const QString &folder);
    void TrimProjectCaptions();
    void SyncLayoutMirrors();
    QImage RenderLayoutPreview();

    // Drag protocol and drop.
    void ArtworkMouseDown(int dragSource);
    void ArtworkMouseUp();
    void ArtworkEndDrag();
    void ArtworkDblClick(int dragSource, int index);
    void LayOutViewDragDrop();
    void DropMimeData(const QMimeData *mime);

    // Editing.
    void EditLayers(QObject *button);
    void RotateLayers(QObject *button);
    void ApplyTileStyle();
    void LayOutViewKeyDown(int key);
    void LayOutViewKeyUp(int key);
    void LayOutViewLayerNotify(int layer, int event);
    void LayOutViewMouseUp();
    // Ctrl+Z / Ctrl+Shift+Z and the buttons LayoutUndoBtn / LayoutRedoBtn.
    void UndoLayout();
    void RedoLayout();

signals:
    // SetImageSize rescaled the page by scale (new width / old width; 1 when
    // there was no page): the shape editor rescales and clears its drawing,
    // other pages re-lay out their panels.
    void imageSizeSet(float scale);
    // The page changed its proportions (paper size or orientation): a drawing
    // made for the old page does not fit the new one.
    void pageProportionsChanged();
    // A project was dropped: read it (path without ".psd").
    void projectDropRequested(const QString &basePath);
    // AddBtn on the Projects tab.
    void saveProjectRequested();
    void layoutPreviewRendered(const QImage &preview);
    // Any change of the layer stack that the mirrors now show.
    void layoutChanged();
    // The design became another one: a change recorded as an undo step, an undo or a redo.
    void designEdited();
    // The crops wait for the faces of these files (each asked once): answer with setFaces.
    void facesWanted(const QStringList &files);

private:
    void dropShape();
    void dropBackground(const QString &path);
    void dropLayer(int kind, const QString &path);
    QImage fitBackground(const QImage &source, bool dropping) const;
    void refitBackground();
    void keepPageLayer();
    void settlePagePanel();
    void repaintViews();
    int backgroundMode() const; // 0 tiles, 1 fill, 2 stretch
    bool checked(const char *name) const;
    void connectGallery(ThumbnailList *g, int dragSource);
    GalleryPlaces galleryPlaces(int dragSource) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    int paperIndex() const;
    void updateUndoButtons();
    void settleOptions(); // the page options shown now are the ones the design has
    void showOptions(const DesignState &d);
    void optionChanged(const DesignState &before);
    bool keepFaces() const;
    // The background's faces the Fill cuts around (none unless the option is on and the mode Fill).
    QList<QRectF> backgroundFaces() const;
    // The files whose faces the crops would use: photo layers and a Fill background.
    QStringList faceFiles() const;

    QWidget *root_;
    PageState &page_;
    LayoutState &state_;
    const Folders &folders_;

    LayerCanvas *view_ = nullptr;
    LayerCanvas *collageView_ = nullptr;
    LayerCanvas *miniViewer_ = nullptr;
    QWidget *panel27_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QAbstractButton *addBtn_ = nullptr;
    QHash<int, QPointer<ThumbnailList>> galleries_;

    QImage loader_;           // the picture loader's picture
    PicturePrefetch startupBackground_; // keyed by the picture's path
    int startupBackgroundItem_ = -1;     // its entry in the background gallery
    // LoadLayerPicture, unless the start-up background was decoded ahead from path.
    QImage loadDropPicture(const QString &path, QString *error);
    QImage backgroundSource_; // layer 0's picture as loaded, before it was fitted to the page
    QString lastArtworkFolder_;
    bool pageReady_ = false; // the page follows window resizes once the first activation sized it
    bool syncingOrientation_ = false;

    LayoutHistory history_;
    std::optional<DesignState> pressed_; // the design when the mouse went down on the page
    bool restoring_ = false;             // an undo or redo is being shown
    int lastPaper_ = -1;                 // paper and orientation of the page the layers are on
    bool lastPortrait_ = false;
    int lastBackgroundMode_ = 0;
    bool lastShapeCollage_ = true; // page options as the last step left them
    bool lastMosaic_ = false;
    bool lastNoBackground_ = false;
    QColor lastBackColour_ = Qt::white;
    bool dropping_ = false; // a drop is one step, whatever option it changes on the way
    std::function<ProjectOptions()> readOptions_;
    std::function<void(const ProjectOptions &)> applyOptions_;
    QAbstractButton *undoBtn_ = nullptr;
    QAbstractButton *redoBtn_ = nullptr;
    QHash<QString, QList<QRectF>> faces_; // by file, as setFaces brought them
    QSet<QString> facesAsked_;            // files facesWanted named already
};

} // namespace mtv
