/*
 * Reads and writes a project as an XML "dataset" document. Writing emits the named options in the
 * order of ProjectOptionNames, then the mosaic, crop and face extras, then one element per layer
 * and an optional plan. Reading first builds a size- and depth-bounded element tree. It then reads
 * the options in the same name order and the layers one by one. A bad value stops that part of the
 * reading and is recorded in the ProjectDocument instead of failing the parse. ReadProjectFile
 * then takes the page size from the .psd beside the .xml, and SetProjectPage puts layer 0 back on
 * that page.
 */
#include "layout/ProjectFile.h"
#include "layout/ShippedData.h"

#include "common/TextFile.h"
#include "layout/PsdFile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace mtv {

// The position of each name is shared by the writer's values array and the reader's fields array,
// which both index by it, so a new option needs an entry at the same index in all three lists.
const QStringList &ProjectOptionNames()
{
    static const QStringList names = {"size",   "frame",  "intensity", "depth",     "enlarge", "maxrot",
                                      "back",   "colour", "follow",    "resize",    "rimthick", "orientation",
                                      "type",   "tiles",  "fill",      "stretch",   "effect",  "hue",
                                      "saturation", "blur", "sharpness", "contrast"};
    return names;
}

// Packs red into bits 0-7, green into 8-15 and blue into 16-23, dropping alpha: red 255, green
// 128, blue 0 gives 0x0080FF, written as 33023.
qint32 ColourToProject(const QColor &c)
{
    return qint32(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
}

// The inverse of ColourToProject, ignoring the top byte: 33023 gives red 255, green 128, blue 0.
QColor ColourFromProject(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Only the first character counts, case-insensitively, so "yes", "true" and "1" read true and "no"
// and "0" read false; "10" reads true. Empty or other text sets *ok false and returns false.
bool ParseProjectBool(const QString &text, bool *ok)
{
    const QChar c = text.isEmpty() ? QChar() : text.at(0).toUpper();
    *ok = true;
    if (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('1'))
        return true;
    if (c == QLatin1Char('F') || c == QLatin1Char('N') || c == QLatin1Char('0'))
        return false;
    *ok = false;
    return false;
}

// ------------------------------------------------------------------ writing

namespace {

// Writes the spelling that ParseProjectBool reads back through its first letter.
QString Bool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// The plan is left out entirely, not cut short, when it is empty or longer than
// MaxProjectPlanBytes.
QByteArray WriteProjectXmlBytes(const QString &name, const ProjectOptions &o, const LayerStack &stack,
                                const QByteArray &plan)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("dataset"));
    w.writeTextElement(QStringLiteral("name"), name);
    // Must list the values in the order of ProjectOptionNames; the loop below walks names.size()
    // entries of this array.
    const QString values[] = {
        QString::number(o.size),      QString::number(o.frame),   QString::number(o.intensity),
        QString::number(o.depth),     QString::number(o.enlarge), QString::number(o.maxrot),
        Bool(o.back),                 QString::number(o.colour),  Bool(o.follow),
        QString::number(o.resize),    QString::number(o.rimthick), Bool(o.orientation),
        Bool(o.type),                 Bool(o.tiles),              Bool(o.fill),
        Bool(o.stretch),              QString::number(o.effect),  QString::number(o.hue),
        QString::number(o.saturation), QString::number(o.blur),   QString::number(o.sharpness),
        QString::number(o.contrast),
    };
    const QStringList &names = ProjectOptionNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        w.writeTextElement(names[i], values[i]);
    // These follow the named options; ReadOptions reads them only when every named option was
    // read.
    w.writeTextElement(QStringLiteral("mosaic"), Bool(o.mosaic));
    w.writeTextElement(QStringLiteral("mosaicshape"), Bool(o.mosaicShape));
    w.writeTextElement(QStringLiteral("mosaicgap"), QString::number(o.mosaicGap));
    w.writeTextElement(QStringLiteral("croplimit"), QString::number(o.cropLimit));
    w.writeTextElement(QStringLiteral("faces"), Bool(o.faces));
    w.writeStartElement(QStringLiteral("layers"));
    // Position and size come from the Layer, the kind, turn, flips, picture and file from the
    // record at the same index; nr is the layer's index.
    for (int i = 0; i < stack.count(); ++i) {
        const Layer &l = stack.layer(i);
        const LayerRecord r = stack.records.record(i);
        w.writeStartElement(QStringLiteral("layer"));
        w.writeAttribute(QStringLiteral("nr"), QString::number(i));
        w.writeTextElement(QStringLiteral("type"), QString::number(r.type));
        w.writeTextElement(QStringLiteral("xpos"), QString::number(l.PosX));
        w.writeTextElement(QStringLiteral("ypos"), QString::number(l.PosY));
        w.writeTextElement(QStringLiteral("width"), QString::number(l.Width));
        w.writeTextElement(QStringLiteral("height"), QString::number(l.Height));
        w.writeTextElement(QStringLiteral("rotation"), QString::number(r.rotation));
        w.writeTextElement(QStringLiteral("vflip"), Bool(r.vflip));
        w.writeTextElement(QStringLiteral("hflip"), Bool(r.hflip));
        w.writeTextElement(QStringLiteral("picture"), QString::number(r.picture));
        // Written even when empty; ReadLayer refuses a layer without this element.
        w.writeTextElement(QStringLiteral("file"), r.file);
        w.writeEndElement();
    }
    w.writeEndElement(); // layers
    // After every element of the design, so readers that know only those look them up as before;
    // as CDATA, so the JSON stays readable (and editable) as it is.
    if (!plan.isEmpty() && plan.size() <= MaxProjectPlanBytes) {
        w.writeStartElement(QStringLiteral("plan"));
        w.writeCDATA(QString::fromUtf8(plan));
        w.writeEndElement();
    }
    w.writeEndElement(); // dataset
    w.writeEndDocument();
    return out;
}

bool WriteProjectXml(const QString &base, const ProjectOptions &options, const LayerStack &stack, QString *error)
{
    // The name element gets the last part of base, and no plan is written.
    return WriteTextBytes(base + QStringLiteral(".xml"), WriteProjectXmlBytes(QFileInfo(base).fileName(), options, stack),
                          error);
}

// ------------------------------------------------------------------ reading

namespace {

// A small element tree; bounded so hostile documents cannot exhaust memory.
struct Node {
    QString name;
    QString text;
    QString nr;
    // Children are owned by their parent; the root is owned by the caller of BuildTree.
    std::vector<std::unique_ptr<Node>> children;

    // Returns the first child of that name, so a repeated element is read from its first copy;
    // nullptr when there is none.
    const Node *child(const QString &n) const
    {
        for (const auto &c : children)
            if (c->name == n)
                return c.get();
        return nullptr;
    }
};

// The tree holds at most 16 open elements.
constexpr int kMaxDepth = 16;
constexpr qsizetype kMaxElements = 200000;
// Input over 16 MiB is refused before parsing.
constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

// DTDs and entity references are refused outright. Each start element is attached to the element
// still open, and an end element closes it.
bool BuildTree(const QByteArray &bytes, std::unique_ptr<Node> *root, QString *error)
{
    if (bytes.size() > kMaxBytes) {
        *error = QStringLiteral("the document is too large");
        return false;
    }
    QXmlStreamReader r(bytes);
    std::vector<Node *> stack;
    qsizetype elements = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("the document declares a DTD");
            return false;
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("the document uses an undeclared entity");
            return false;
        case QXmlStreamReader::StartElement: {
            // Checked before the push, so a 17th nested level fails.
            if (++elements > kMaxElements || int(stack.size()) >= kMaxDepth) {
                *error = QStringLiteral("the document is nested too deep or too large");
                return false;
            }
            auto node = std::make_unique<Node>();
            node->name = r.name().toString();
            node->nr = r.attributes().value(QStringLiteral("nr")).toString();
            Node *raw = node.get();
            // A start element with nothing open is the root; a second one is refused.
            if (stack.empty()) {
                if (*root) {
                    *error = QStringLiteral("more than one root element");
                    return false;
                }
                *root = std::move(node);
            } else {
                stack.back()->children.push_back(std::move(node));
            }
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            if (stack.empty())
                break;
            // The plan kept beside the design may be long; any other value is short.
            const bool plan = stack.size() == 2 && stack.back()->name == QLatin1String("plan");
            // The length is checked before appending, so text can overshoot by one chunk. With
            // 65000 characters kept, a chunk of 10000 still lands, making 75000, and later chunks
            // are dropped.
            if (stack.back()->text.size() <= (plan ? MaxProjectPlanBytes : 65536))
                stack.back()->text += r.text();
            break;
        }
        default:
            break;
        }
    }
    // A malformed document ends here with the reader's message; the caller discards any partial
    // tree.
    if (r.hasError()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

// Surrounding whitespace is ignored. *out is left unchanged on failure, and why names the missing
// element or the bad text.
bool ReadInt(const Node *parent, const QString &name, int *out, QString *why)
{
    const Node *n = parent->child(name);
    if (!n) {
        *why = QStringLiteral("element %1 is missing").arg(name);
        return false;
    }
    bool ok = false;
    const int v = n->text.trimmed().toInt(&ok);
    if (!ok) {
        *why = QStringLiteral("'%1' is not a valid integer value").arg(n->text.trimmed());
        return false;
    }
    *out = v;
    return true;
}

bool ReadBool(const Node *parent, const QString &name, bool *out, QString *why)
{
    const Node *n = parent->child(name);
    if (!n) {
        *why = QStringLiteral("element %1 is missing").arg(name);
        return false;
    }
    bool ok = false;
    const bool v = ParseProjectBool(n->text.trimmed(), &ok);
    if (!ok) {
        *why = QStringLiteral("'%1' is not a valid boolean value").arg(n->text.trimmed());
        return false;
    }
    *out = v;
    return true;
}

// Reads the options in name order; the first missing or bad one stops the loop with its reason in
// optionError. Options read before it keep their values and later ones keep their defaults.
// optionsRead counts the successes.
void ReadOptions(const Node *root, ProjectDocument *doc)
{
    ProjectOptions &o = doc->options;
    // Read through a local int because each slot needs an int pointer; it is copied back after the
    // loop even when the loop stopped early.
    int colour = o.colour;
    struct Slot {
        int *i;
        bool *b;
    };
    // Each slot has exactly one pointer set, int or bool, at the index of its name.
    const Slot fields[] = {
        {&o.size, nullptr},      {&o.frame, nullptr},     {&o.intensity, nullptr}, {&o.depth, nullptr},
        {&o.enlarge, nullptr},   {&o.maxrot, nullptr},    {nullptr, &o.back},      {&colour, nullptr},
        {nullptr, &o.follow},    {&o.resize, nullptr},    {&o.rimthick, nullptr},  {nullptr, &o.orientation},
        {nullptr, &o.type},      {nullptr, &o.tiles},     {nullptr, &o.fill},      {nullptr, &o.stretch},
        {&o.effect, nullptr},    {&o.hue, nullptr},       {&o.saturation, nullptr}, {&o.blur, nullptr},
        {&o.sharpness, nullptr}, {&o.contrast, nullptr},
    };
    const QStringList &names = ProjectOptionNames();
    doc->optionsRead = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool ok = fields[i].i ? ReadInt(root, names[i], fields[i].i, &doc->optionError)
                                   : ReadBool(root, names[i], fields[i].b, &doc->optionError);
        if (!ok)
            break;
        doc->optionsRead = int(i) + 1;
    }
    o.colour = colour;
    // Optional: older projects have no mosaic; a value that cannot be read keeps the default.
    QString ignored;
    // With all 22 options read, the extras are tried; a missing or bad extra keeps its default.
    if (doc->optionsRead == int(names.size())) {
        ReadBool(root, QStringLiteral("mosaic"), &o.mosaic, &ignored);
        ReadBool(root, QStringLiteral("mosaicshape"), &o.mosaicShape, &ignored);
        ReadInt(root, QStringLiteral("mosaicgap"), &o.mosaicGap, &ignored);
        ReadInt(root, QStringLiteral("croplimit"), &o.cropLimit, &ignored);
    }
    // Projects saved before faces were kept visible have no such element; a value that is not a
    // boolean leaves the default.
    if (root->child(QStringLiteral("faces")) && !ReadBool(root, QStringLiteral("faces"), &o.faces, &ignored))
        o.faces = true;
}

// Reads the required elements in order and stops at the first failure; xpos to height are written
// into layer as they are read, even if a later element fails. Accepts kinds from KindDrawnShape to
// KindPhoto and sizes from 0 to 100000.
bool ReadLayer(const Node *n, ProjectLayer *layer, QString *why)
{
    int type = 0, rotation = 0, picture = 0;
    bool vflip = false, hflip = false;
    if (!ReadInt(n, QStringLiteral("type"), &type, why) || !ReadInt(n, QStringLiteral("xpos"), &layer->xpos, why) ||
        !ReadInt(n, QStringLiteral("ypos"), &layer->ypos, why) || !ReadInt(n, QStringLiteral("width"), &layer->width, why) ||
        !ReadInt(n, QStringLiteral("height"), &layer->height, why) ||
        !ReadInt(n, QStringLiteral("rotation"), &rotation, why) || !ReadBool(n, QStringLiteral("vflip"), &vflip, why) ||
        !ReadBool(n, QStringLiteral("hflip"), &hflip, why) || !ReadInt(n, QStringLiteral("picture"), &picture, why))
        return false;
    if (type < int(KindDrawnShape) || type > int(KindPhoto)) {
        *why = QStringLiteral("layer kind %1 is unknown").arg(type);
        return false;
    }
    if (layer->width < 0 || layer->height < 0 || layer->width > 100000 || layer->height > 100000) {
        *why = QStringLiteral("layer size %1 x %2 is out of range").arg(layer->width).arg(layer->height);
        return false;
    }
    const Node *file = n->child(QStringLiteral("file"));
    if (!file) {
        *why = QStringLiteral("element file is missing");
        return false;
    }
    // LayerRecord takes hflip before vflip, unlike the XML order.
    layer->record = LayerRecord{quint32(type), file->text, rotation, picture, hflip, vflip};
    return true;
}

} // namespace

// Resets doc, then fails only when there is no tree, no root or no layers element. Option, layer
// and plan problems are kept in doc while it still returns true.
bool ParseProjectXml(const QByteArray &bytes, ProjectDocument *doc, QString *error)
{
    *doc = ProjectDocument();
    QString why;
    std::unique_ptr<Node> root;
    if (!BuildTree(bytes, &root, &why) || !root) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("the document has no root element") : why;
        return false;
    }
    const Node *layers = root->child(QStringLiteral("layers"));
    if (!layers) {
        if (error)
            *error = QStringLiteral("the document has no layers");
        return false;
    }
    if (const Node *name = root->child(QStringLiteral("name")))
        doc->name = name->text;
    ReadOptions(root.get(), doc);

    // -1 means no layer has failed yet. At the first failure it becomes the count read before it.
    // Later children are still appended unread, so with three layers and the second of kind 9,
    // layersRead is 1 and layers and files hold 3 each.
    doc->layersRead = -1;
    for (const auto &child : layers->children) {
        ProjectLayer layer;
        // Children other than layer are kept with isLayer false. Only layer elements add to files,
        // with a null string when the file element is missing.
        layer.isLayer = child->name == QLatin1String("layer");
        if (layer.isLayer) {
            const Node *file = child->child(QStringLiteral("file"));
            doc->files.append(file ? file->text : QString());
        }
        if (doc->layersRead < 0) {
            if (doc->layers.size() >= MaxProjectLayers) {
                doc->layerError = QStringLiteral("more than %1 layers").arg(MaxProjectLayers);
                doc->layersRead = int(doc->layers.size());
            } else if (layer.isLayer && !ReadLayer(child.get(), &layer, &doc->layerError)) {
                doc->layersRead = int(doc->layers.size());
            }
        }
        doc->layers.append(layer);
    }
    if (doc->layersRead < 0)
        doc->layersRead = int(doc->layers.size());
    if (const Node *plan = root->child(QStringLiteral("plan"))) {
        const QByteArray text = plan->text.trimmed().toUtf8();
        // Checked again because BuildTree's limit can be overshot by one chunk; the shift gives
        // whole mebibytes.
        if (text.size() > MaxProjectPlanBytes)
            doc->planError = QStringLiteral("the plan is longer than %1 MB").arg(MaxProjectPlanBytes >> 20);
        else
            doc->plan = text;
    }
    return true;
}

bool ReadProjectFile(const QString &xmlPath, ProjectDocument *doc, QString *error)
{
    const QFileInfo fi(xmlPath);
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file").arg(xmlPath);
        return false;
    }
    QFile f(xmlPath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Reads at most one byte more than BuildTree accepts, so an oversized file is refused there
    // without being read whole.
    const QByteArray bytes = f.read(kMaxBytes + 1);
    if (!ParseProjectXml(bytes, doc, error))
        return false;
    PsdHeader header;
    // The .psd with the same complete base name in the same folder; when its header cannot be
    // read, savedPage keeps its default.
    if (ReadPsdHeader(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".psd"), &header))
        SetProjectPage(doc, header.size);
    return true;
}

// Records the page. It changes layer 0 only when that layer was read without error, is a layer
// element and the page is not empty.
void SetProjectPage(ProjectDocument *doc, QSize page)
{
    doc->savedPage = page;
    if (doc->layersRead < 1 || doc->layers.isEmpty() || !doc->layers[0].isLayer || page.isEmpty())
        return;
    ProjectLayer &l = doc->layers[0];
    const LayerRecord &r = l.record;
    const bool onPage = l.xpos == 0 && l.ypos == 0 && l.width == page.width() && l.height == page.height();
    const bool kept = r.rotation == 0 && !r.hflip && !r.vflip;
    // A layer 0 without a kind and without a file was a page that never got a
    // background picture: it stays a plain page.
    const bool plainPage = r.type != KindBackground && r.file.isEmpty();
    // Otherwise the layer is reset and pageNote lists each reason. With an 800 x 600 page and
    // layer 0 of 780 x 600 at 10, 0, the note says "its box was 780 x 600 at 10, 0" and the box
    // becomes 0, 0, 800 x 600.
    if (onPage && kept && !plainPage)
        return;
    QStringList wrong;
    if (!onPage)
        wrong << QStringLiteral("its box was %1 x %2 at %3, %4")
                     .arg(l.width)
                     .arg(l.height)
                     .arg(l.xpos)
                     .arg(l.ypos);
    if (r.rotation != 0)
        wrong << QStringLiteral("it was turned by %1 degrees").arg(r.rotation);
    if (r.hflip || r.vflip)
        wrong << QStringLiteral("it was mirrored");
    if (plainPage)
        wrong << QStringLiteral("it had kind %1 and no picture").arg(r.type);
    doc->pageNote = QStringLiteral("the background layer did not cover the page of %1 x %2 of the layered "
                                   "image (%3); it was put back on the page")
                        .arg(page.width())
                        .arg(page.height())
                        .arg(wrong.join(QStringLiteral(", ")));
    l.xpos = l.ypos = 0;
    l.width = page.width();
    l.height = page.height();
    l.record.rotation = 0;
    l.record.hflip = l.record.vflip = false;
    if (plainPage) {
        l.record.type = KindBackground;
        // files[0] belongs to layers[0] here because that entry is a layer element; the null
        // string makes MissingProjectArtwork skip it.
        if (!doc->files.isEmpty())
            doc->files[0] = QString(); // no file to look for
    }
}

// An empty file element is never given text, so it stays null and is skipped, like an entry
// cleared by SetProjectPage. Every other name is resolved through ShippedPictureFile and listed
// unless it names a regular file.
QStringList MissingProjectArtwork(const ProjectDocument &doc)
{
    QStringList missing;
    for (const QString &file : doc.files) {
        if (file.isNull() || file == QLatin1String("1"))
            continue; // an unreadable file element counts as present
        if (!QFileInfo(ShippedPictureFile(file)).isFile())
            missing << file;
    }
    return missing;
}

} // namespace mtv
