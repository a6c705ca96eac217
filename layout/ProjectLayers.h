#pragma once
// Rebuilding the layers of a project and storing a design as a project pair,
// GUI-free: the window and the command-line front end open projects the same
// way, and only the pictures they can get (gallery shapes, source files)
// differ, so those come in as callbacks.
//
// Typical use when opening:
//   ProjectLayerSources src;
//   src.page = QSize(LayoutWidth, LayoutHeight);
//   src.loadPicture = [](const QString &f, QString *e) { return LoadLayerPicture(f, e); };
//   src.galleryShape = ...; src.layeredImageLayer = ...;
//   LayerStack rebuilt;
//   if (!RebuildProjectLayers(doc, src, &rebuilt, &error)) { /* log; rebuilt holds what was done */ }
// and when saving:
//   SaveProjectPair(base, WriteProjectXmlBytes(name, options, stack),
//                   ProjectLayeredImage(stack, page, crop));

#include "layout/LayerStack.h"
#include "layout/ProjectFile.h"
#include "layout/PsdFile.h"

#include <QSize>
#include <QString>

#include <functional>

namespace mtv {

// Where the pictures of a project's layers come from.
struct ProjectLayerSources {
    QSize page;               // LayoutWidth x LayoutHeight: what backgrounds, photos and shapes fit to
    int backgroundMode = 0;   // 0 tiles, 1 fill, 2 stretch (the background mode just read)
    double tileScale = 1.0;   // tiles are shown at this size: TileScale (layout pixels per tile pixel)
    bool shapeVisible = true; // RBFollow checked: a shape layer is shown
    // The source picture of a background, frame, artwork or photo layer. When
    // empty those layers keep no picture (the engine reads their files itself).
    std::function<QImage(const QString &file, QString *error)> loadPicture;
    // The picture of a Shape gallery item, before it is fitted to the page.
    std::function<QImage(int item, QString *error)> galleryShape;
    // Layer index of the project's layered image (where a drawn shape is kept),
    // as shown on the saved page: turned, mirrored and perhaps cut at the page.
    std::function<PsdLayer(int index, QString *error)> layeredImageLayer;
};

// RestoreProjectLayer: gives layer i of stack its picture by the record's kind
// (2 the background fitted by the mode, 5 a photo scaled for the page, 3 and 4
// as loaded, 1 the gallery shape fitted to the page with its transparent margin
// removed, 0 the layer at ShapeLayerIndex of the layered image). The record's
// type, file and picture must already be in stack.records. False with *error
// when the picture cannot be had.
bool RestoreProjectLayer(LayerStack &stack, int i, const ProjectLayerSources &sources, QString *error);

// The layer stack of doc: one layer per child of <layers> (a child that is not
// a layer element stays an empty layer), records resized to that count; each
// layer restored, its rotation fixed into the picture, its position and size
// as stored, then mirrored left to right and top to bottom as its flags say.
// A drawn shape comes from the layered image as it was shown, so it is
// neither turned nor mirrored again, and takes the stored box of its picture
// when that was cut at the page. Positions and sizes were saved on
// ProjectSavedPage(doc); on a page of another size every layer is scaled to
// keep its place on the page.
// The first layer that cannot be rebuilt (or that the document could not
// describe) ends the work: false with *error, and stack holds the layers done
// before it (at least layer 0, empty when it was the one that failed).
bool RebuildProjectLayers(const ProjectDocument &doc, const ProjectLayerSources &sources, LayerStack *stack,
                          QString *error);

// The page every position of doc was saved on: the layered image's page when
// it was read, else layer 0's stored box.
QSize ProjectSavedPage(const ProjectDocument &doc);
// Why doc cannot be opened on the grounds of its page: it must have a layer 0
// and a saved page of sensible size. Empty when it can.
QString ProjectPageProblem(const ProjectDocument &doc);
// Why the layered image cannot give doc its drawn shapes: it must hold one
// layer per layer of doc, and a picture for each drawn shape. Empty when doc
// has no drawn shape or the image fits.
QString LayeredImageProblem(const ProjectDocument &doc, const PsdDocument &image);
// Whether doc holds a drawn shape (its picture lives in the layered image).
bool ProjectHasDrawnShape(const ProjectDocument &doc);

// The layered image of a design on a page of the given size: one layer per
// layer of stack in stack order, each as it shows in its box at its position
// (negative positions included), and the flattened page as composite. With
// clipToPage every layer keeps only its part inside the page.
PsdDocument ProjectLayeredImage(const LayerStack &stack, QSize page, bool clipToPage);

// SaveProject's base name: the chosen path with a final ".xml" removed, that
// letter case only ("Summer.XML" stays as it is).
QString ProjectBaseName(const QString &chosen);

// What SaveProjectPair did. A backup that could not be made stops the save
// before anything is written (backupError); otherwise the document and the
// layered image are each written through a save file.
struct ProjectSaveOutcome {
    QString backupError; // the previous pair could not be kept: nothing written
    QString xmlError;    // base + ".xml" was not written (the layered image still was)
    QString psdError;    // base + ".psd" was not written; the previous document is back in place
    bool saved() const { return backupError.isEmpty() && xmlError.isEmpty() && psdError.isEmpty(); }
};

// Writes base + ".xml" and base + ".psd". An existing pair is first copied to
// base + ".xml~" and base + ".psd~"; the copies are removed once both new
// files are complete. When the layered image fails the previous document is
// put back, so the old pair stays usable; when only the document fails the
// copies stay beside the new layered image.
ProjectSaveOutcome SaveProjectPair(const QString &base, const QByteArray &xml, const PsdDocument &image);

} // namespace mtv
