#pragma once
// The layer stack of the layout page and the LayerRecord kept beside it.
//
// GUI-free (Qt Core/Gui). LayOutView (layout/ui/LayerCanvas.h) shows the
// LayerStack owned by the layout; its two mirrors (CollageView, the mini
// viewer) hold copies of it. A copy is cheap (pictures are implicitly shared)
// and is the snapshot a collage creation or a project save takes.
//
// Units: every position and size is in layout pixels; the page is
// LayoutWidth x LayoutHeight (layout/PageState.h). Index 0 is the background
// at the bottom, index 1 the shape layer; frames, artwork and photos follow.
// A stack holds at most MaxLayers layers.
//
// Geometry of one layer: (PosX, PosY, Width, Height) is the box the layer
// covers on the page; positions may be negative and the box may stick out of
// the page. The picture is stretched to the box. A layer may carry an
// interactive rotation (Rotation, degrees, counter-clockwise positive, the
// angle the mouse gave it and not yet fixed into the picture): the picture is
// then turned by that angle about the box centre and scaled so that its turned
// outline just fills the box, i.e. the box is always the bounding box of what
// the layer shows. That is the box the collage engine scales to the collage.
//
// The records live in six parallel arrays (LayerRecords) whose length follows
// the layout's own rules (resized to the layer count at drops and project
// loads, left alone by "remove all"), so it may differ from the layer count.
// Reading outside the arrays gives an empty record.
//
// Typical use:
//   LayerStack s;                         // empty
//   s.addLayer(background);               // 0: background
//   s.addLayer();                         // 1: empty, the future shape layer
//   int i = s.addLayer(artwork);          // 2: display size = picture size
//   s.records.resize(s.count());
//   s.records.setRecord(i, {KindArtwork, path, 0, 0, false, false});
//   int shape = ShapeLayerIndex(s);       // 1 until a layer has KindShape
//   QImage page = s.flatten(QSize(w, h)); // visible layers, cut at the page

#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

class QPainter;

namespace mtv {

// What a layer is (LayerRecord::type).
enum LayerKind : quint32 {
    KindDrawnShape = 0, // drawn in the shape editor; its picture has no source file
    KindShape = 1,      // built from an item of the Shape gallery
    KindBackground = 2, // always layer 0
    KindFrame = 3,
    KindArtwork = 4,
    KindPhoto = 5,
};

// One record; the field names are those of the project file.
struct LayerRecord {
    quint32 type = 0;    // LayerKind
    QString file;        // source picture; for a shape layer the decimal text of its own index
    qint32 rotation = 0; // whole degrees, counter-clockwise positive, to apply to the source picture
    qint32 picture = 0;  // shape layer: Shape gallery item; photo layer: 1; else 0
    bool hflip = false;
    bool vflip = false;

    bool operator==(const LayerRecord &) const = default;
};

// What rotation and the flags mean: the source picture is turned by rotation
// first and then mirrored (left to right when hflip, top to bottom when vflip).
// A single mirror reverses the sense of a turn, so a turn the user makes on
// screen after an odd number of mirrors enters the record with the opposite
// sign; the same holds for a reader that mirrors first and turns afterwards.
inline int RecordTurn(const LayerRecord &r, int screenAngle)
{
    return r.hflip != r.vflip ? -screenAngle : screenAngle;
}
inline int RotationAfterMirrors(const LayerRecord &r)
{
    return RecordTurn(r, r.rotation);
}
// A counter-clockwise turn by angle degrees as a transform about the origin;
// quarter turns are exact (no rounding in the matrix), so pictures turned by
// them keep every pixel.
QTransform TurnTransform(double angle);
// The map from the source picture to what the layer shows, about the
// origin: the record's turn, then its mirrors.
QTransform RecordTransform(const LayerRecord &r);

class LayerRecords {
public:
    QList<quint32> type;
    QStringList file;
    QList<qint32> rotation;
    QList<qint32> picture;
    QList<quint8> hflip;
    QList<quint8> vflip;

    // Length of the arrays (they are kept equally long).
    int size() const { return int(type.size()); }
    // Every array to n entries; new entries are zero, empty and false.
    void resize(int n);
    void clear() { resize(0); }
    // Record i, or an empty record when i is outside the arrays.
    LayerRecord record(int i) const;
    // Stores r at i, growing the arrays to i + 1 when needed.
    void setRecord(int i, const LayerRecord &r);
    // SetLayerFile: stores path for layer, growing the arrays to hold it.
    void setLayerFile(int layer, const QString &path);
};

// ReorderLayerRecords: Up exchanges p and p + 1, Down p and p - 1; Delete
// moves every record above p down by one (the arrays keep their length).
// Indexes outside the arrays are ignored.
enum class RecordMove { Up, Down, Delete };
void ReorderLayerRecords(LayerRecords &records, int p, RecordMove move);

// The highest index below layerCount whose type is KindShape; 1 when none.
// Counts in 8 bits as the stack does (at most 255 layers).
quint8 ShapeLayerIndex(const LayerRecords &records, int layerCount);

struct Layer {
    QImage picture; // ARGB32_Premultiplied; may be null (an empty layer)
    int PosX = 0;
    int PosY = 0;
    int Width = 0; // display size, layout pixels
    int Height = 0;
    bool Visible = true;
    double Rotation = 0;    // interactive angle, degrees, counter-clockwise positive
    int FoldedRotation = 0; // the part of Rotation already added to the record's rotation
    // The part of the layer's source picture it shows, as fractions of it; empty: all of it.
    // A photo layer's picture is the whole photo, cut to this when it is drawn (unturned layers
    // only: a turned layer shows its whole picture); the background's picture is fitted to the
    // page already, and this records where its Fill cut lies for the collage to cut the same.
    QRectF crop;

    QRect box() const { return QRect(PosX, PosY, Width, Height); }
};

class LayerStack {
public:
    static constexpr int MaxLayers = 255;

    LayerRecords records;

    int count() const { return int(layers_.size()); }
    bool isEmpty() const { return layers_.isEmpty(); }
    bool isValid(int i) const { return i >= 0 && i < count(); }
    const Layer &layer(int i) const { return layers_.at(i); }
    Layer &layer(int i) { return layers_[i]; }

    // Appends a layer on top at place (default: DefaultPlace), display size =
    // the picture's size, visible, no rotation. Returns its index, or -1 when
    // the stack is full. The records are not touched.
    int addLayer(const QImage &picture = QImage());
    int addLayer(const QImage &picture, QPoint place);
    // Where a new layer lands by default: a cascade from the top-left corner
    // so that layers dropped one after the other do not hide each other.
    QPoint defaultPlace() const;
    // Removes layer i (any index; the layout keeps 0 itself). Records untouched.
    void removeLayer(int i);
    // LayersArrange: moves layer from to index to, the others shift.
    void moveLayer(int from, int to);
    void clear() { layers_.clear(); }

    // New picture for layer i; the display size becomes the picture's size,
    // the position and the rotation stay.
    void setPicture(int i, const QImage &picture);
    // New picture for layer i, shown in the layer's present box.
    void replacePicture(int i, const QImage &picture);

    // Adds the part of layer i's interactive angle (rounded to whole degrees)
    // that its record's rotation does not hold yet, so the record says by how
    // much the source picture must turn to look as on the page.
    void foldRotation(int i);
    // LayersFixRotations: folds the angle into the record, turns layer i's
    // picture by it (bilinear, antialiased; the corners become transparent)
    // and resets the angle to 0. The box stays where it is.
    void fixRotation(int i);
    // LayersFixBorders: crops layer i's picture to its non-transparent pixels
    // and moves and shrinks the box so the visible content stays in place.
    // A layer without any opaque pixel keeps its picture. Fixes a pending
    // rotation first.
    void fixBorders(int i);

    // Maps layer i's picture pixels onto the page (rotation and stretch).
    QTransform pictureToPage(int i) const;
    // The outline of layer i's picture on the page (four corners).
    QPolygonF outline(int i) const;
    // The topmost visible layer whose outline holds p, or -1.
    int layerAt(QPointF p) const;

    // What layer i draws of its picture: the picture cut to its crop (a photo
    // layer, unturned, with a crop), else the whole picture.
    QImage shownPicture(int i) const;
    // Draws layer i with the painter's current transform as page coordinates.
    void paintLayer(QPainter &painter, int i) const;
    // The visible layers in stack order on a page of the given size filled
    // with ground; whatever lies outside the page is cut off.
    QImage flatten(QSize page, const QColor &ground = Qt::transparent) const;

private:
    QList<Layer> layers_;
};

// Whether layer i's picture is kept in the stack as the page shows it (a drawn
// or gallery shape: its record names no source file), so its record's turn
// and mirrors are in the picture already.
bool PictureShowsRecord(const LayerStack &stack, int i);
// The turn and mirrors still to apply to layer i's source picture (its file,
// or its picture when PictureShowsRecord) to get what the page shows. With
// mirrorsFirst the caller mirrors before it turns, so a single mirror
// reverses the turn. Other fields as in the record.
LayerRecord TurnStillToApply(const LayerStack &stack, int i, bool mirrorsFirst);

// Scales every layer's position and size by sx and sy (a page of another
// size): a layer keeps its place relative to the page. Layer 0 is page-wide.
void ScaleLayers(LayerStack &stack, double sx, double sy);
// For a page of other proportions: every layer's size scaled by s (it keeps its
// own proportions) and its centre moved by fx across and fy down, so it keeps
// its place relative to the page (a centred layer stays centred).
void ScaleLayersAboutCentres(LayerStack &stack, double s, double fx, double fy);

inline quint8 ShapeLayerIndex(const LayerStack &stack)
{
    return ShapeLayerIndex(stack.records, stack.count());
}

// The page-bound part of TransferShape: puts a copy of the drawing into the
// shape layer of stack (adding layer 1 first when the stack holds only its
// background), at index (normally ShapeLayerIndex of the layout page): the
// layer becomes visible, its record's type KindDrawnShape and its file the
// index's decimal text, pure white
// (255, 255, 255) turns transparent and the transparent borders are removed.
// The drawing is taken as page-sized (LayoutWidth x LayoutHeight). Returns the
// index used, or -1 when the stack is empty.
int PutDrawnShape(LayerStack &stack, const QImage &drawing, int index);

} // namespace mtv
