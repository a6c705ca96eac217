/*
 * Writes and reads collage plans as JSON: the page, seed, design, photos with their boxes, frame,
 * effect, shadow and file stamps, plus an optional video and face boxes. WriteCollagePlan builds
 * the document through PhotoJson and FacesJson. ReadCollagePlan validates it top down through
 * FieldReader, which keeps only the first error and notes unknown fields; it then renumbers
 * stacking and resets the plan on any failure. ReadCollagePlanFile adds a file check and resolves
 * relative names against the plan's folder. RecordPlanFiles stores each photo file's size and
 * modification time, and ChangedPlanFiles later compares against them.
 */
#include "engine/CollagePlan.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace mtv {

namespace {

// Written as the format field and required verbatim on reading; any other value rejects the plan.
const QString kFormat = QStringLiteral("montavigo-collage-plan");

// Seeds above this are written as text: a JSON number keeps 53 bits.
constexpr quint64 MaxExactSeed = quint64(1) << 53;

// Nests the effect type with its parameters under the keys ReadPhoto reads back, where each is
// optional with 0 or false as fallback.
QJsonObject EffectJson(const PlannedPhoto &p)
{
    const EffectParameters &e = p.effectParams;
    return QJsonObject{{"type", p.effect},           {"hue", e.hue},
                       {"saturation", e.saturation}, {"blur", e.blur},
                       {"sharpness", e.sharpness},   {"contrast", e.contrast},
                       {"varyHue", e.varyHue},       {"hueDraw", e.hueDraw}};
}

// A photo is stored by file or, when file is empty, by its video position; ReadPhoto accepts
// exactly one of the two. The source object is written only for a recorded stamp (fileBytes from
// 0), so a plan never passed through RecordPlanFiles may carry none.
QJsonObject PhotoJson(const PlannedPhoto &p)
{
    QJsonObject o;
    if (p.file.isEmpty())
        o.insert("video", p.videoPosition);
    else
        o.insert("file", p.file);
    o.insert("x", p.x);
    o.insert("y", p.y);
    o.insert("width", p.width);
    o.insert("height", p.height);
    o.insert("rotation", p.rotation);
    o.insert("stack", p.stack);
    o.insert("frame", QJsonObject{{"type", p.frameType}, {"width", p.frameWidth}});
    o.insert("effect", EffectJson(p));
    o.insert(
        "shadow",
        QJsonObject{{"radius", p.shadeRadius}, {"offset", p.shadeOffset}, {"intensity", p.shadeIntensity}});
    o.insert("filter", int(p.filter));
    o.insert("pinned", p.pinned);
    // Bytes go out as a JSON number, and ReadSource accepts them up to 2^53, where a double still
    // holds every whole number; the time is ISO with milliseconds in UTC.
    if (p.fileBytes >= 0)
        o.insert("source", QJsonObject{{"bytes", double(p.fileBytes)},
                                       {"modified", QDateTime::fromMSecsSinceEpoch(p.fileModified, Qt::UTC)
                                                        .toString(Qt::ISODateWithMs)}});
    // Written only when set, so plans of the other kinds read as before.
    if (p.favourite)
        o.insert("favourite", true);
    // An empty crop is left out, and reading then leaves the photo's crop untouched.
    if (!p.crop.isEmpty())
        o.insert("crop", QJsonObject{{"x", p.crop.x()},
                                     {"y", p.crop.y()},
                                     {"width", p.crop.width()},
                                     {"height", p.crop.height()}});
    return o;
}

// Reads the fields of one JSON object, each named by its path for the messages.
class FieldReader {
public:
    // notes may be null, and unknown fields then go unreported. path prefixes every key in
    // messages and is empty at the top level.
    FieldReader(const QJsonObject &object, QString path, QStringList *notes)
        : object_(object), path_(std::move(path)), notes_(notes)
    {
    }

    QString error() const { return error_; }
    bool ok() const { return error_.isEmpty(); }
    // Example: path photos[2] and key x give photos[2].x; with an empty path the key stands alone.
    QString name(const QString &key) const { return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key; }

    // A whole number in low..high; a missing field takes fallback, or is an error without one.
    int integer(const QString &key, qint64 low, qint64 high, std::optional<int> fallback = std::nullopt)
    {
        // The int fallback is passed on as a double so that number() handles absence; once any
        // error is recorded, the result is 0 rather than a ranged value.
        const double v = number(key, fallback ? std::optional<double>(*fallback) : std::nullopt);
        if (!ok())
            return 0;
        // Example: 2.5 fails here as not whole; 7 with range 0..3 passes here and fails the range
        // check below.
        if (v != std::floor(v))
            return fail(key, QStringLiteral("%1 is not a whole number").arg(v));
        if (v < double(low) || v > double(high))
            return fail(key, QStringLiteral("%1 is outside %2..%3").arg(v).arg(low).arg(high));
        return int(v);
    }

    // Every key asked for is marked seen, even one that fails, so noteUnknown never reports it. A
    // missing key without fallback, a non-number or a non-finite value records an error and yields
    // 0.
    double number(const QString &key, std::optional<double> fallback = std::nullopt)
    {
        seen_.insert(key);
        const QJsonValue v = object_.value(key);
        if (v.isUndefined()) {
            if (fallback)
                return *fallback;
            fail(key, QStringLiteral("missing"));
            return 0;
        }
        if (!v.isDouble()) {
            fail(key, QStringLiteral("a number was expected, found %1").arg(TypeName(v)));
            return 0;
        }
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            fail(key, QStringLiteral("not a finite number"));
            return 0;
        }
        return d;
    }

    // A wrong type records an error, yet the value from toBool is still returned; the caller's
    // later ok() check decides whether it counts.
    bool boolean(const QString &key, bool fallback)
    {
        seen_.insert(key);
        const QJsonValue v = object_.value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(key, QStringLiteral("true or false was expected, found %1").arg(TypeName(v)));
        return v.toBool();
    }

    // required decides whether absence is an error; an empty string is returned either way. Text
    // that fails isValidUtf16, such as one holding a lone surrogate, is rejected.
    QString string(const QString &key, bool required)
    {
        seen_.insert(key);
        const QJsonValue v = object_.value(key);
        if (v.isUndefined()) {
            if (required)
                fail(key, QStringLiteral("missing"));
            return QString();
        }
        if (!v.isString())
            fail(key, QStringLiteral("text was expected, found %1").arg(TypeName(v)));
        else if (!v.toString().isValidUtf16())
            fail(key, QStringLiteral("the text holds a broken character"));
        return v.toString();
    }

    // A nested object; an empty one when it is missing and optional.
    QJsonObject object(const QString &key, bool required)
    {
        // A present value of the wrong type records an error, and toObject then gives an empty
        // object. A nested FieldReader over it simply finds its fields absent.
        seen_.insert(key);
        const QJsonValue v = object_.value(key);
        if (v.isUndefined()) {
            if (required)
                fail(key, QStringLiteral("missing"));
            return QJsonObject();
        }
        if (!v.isObject())
            fail(key, QStringLiteral("an object was expected, found %1").arg(TypeName(v)));
        return v.toObject();
    }

    // Always required: an absent or non-list value records an error and yields an empty list.
    QJsonArray array(const QString &key)
    {
        seen_.insert(key);
        const QJsonValue v = object_.value(key);
        if (v.isUndefined())
            fail(key, QStringLiteral("missing"));
        else if (!v.isArray())
            fail(key, QStringLiteral("a list was expected, found %1").arg(TypeName(v)));
        return v.toArray();
    }

    // Tests presence without marking the key seen, so a field only tested with has would still be
    // noted as unknown.
    bool has(const QString &key) const { return object_.contains(key); }
    // A field read by hand: known, not reported as unknown.
    void known(const QString &key) { seen_.insert(key); }

    // Fields nobody asked for are ignored, and said so.
    void noteUnknown()
    {
        if (!notes_)
            return;
        // Meant to run after every read of this object; called earlier, it would note fields still
        // to be read.
        for (auto it = object_.constBegin(); it != object_.constEnd(); ++it)
            if (!seen_.contains(it.key()))
                notes_->append(QStringLiteral("%1: unknown field, ignored").arg(name(it.key())));
    }

    // Keeps only the first error, so the message names the earliest failing field. It returns 0 so
    // that integer() can return its result directly.
    int fail(const QString &key, const QString &why)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1: %2").arg(name(key), why);
        return 0;
    }
    // Adopts a nested reader's error unless this reader already has one. Nested readers reach the
    // caller only through take, so leaving it out would lose their errors.
    void take(const FieldReader &inner)
    {
        if (error_.isEmpty())
            error_ = inner.error_;
    }

    // Names a JSON type for messages; Undefined falls through to "nothing".
    static QString TypeName(const QJsonValue &v)
    {
        switch (v.type()) {
        case QJsonValue::Null:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return QStringLiteral("true or false");
        case QJsonValue::Double:
            return QStringLiteral("a number");
        case QJsonValue::String:
            return QStringLiteral("text");
        case QJsonValue::Array:
            return QStringLiteral("a list");
        case QJsonValue::Object:
            return QStringLiteral("an object");
        case QJsonValue::Undefined:
            break;
        }
        return QStringLiteral("nothing");
    }

private:
    // Holds its own copy of the object it reads.
    QJsonObject object_;
    QString path_;
    // Not owned and may be null.
    QStringList *notes_;
    // Keys read so far, including those marked with known().
    QSet<QString> seen_;
    // Empty while reading succeeds, which is exactly what ok() tests.
    QString error_;
};

// The line of offset in text, for a parse error.
int LineAt(const QByteArray &text, int offset)
{
    return 1 +
           int(std::count(text.begin(), text.begin() + std::clamp<qsizetype>(offset, 0, text.size()), '\n'));
}

// A missing design is allowed: reading it as an optional object marks the key seen and leaves d
// untouched. A design of the wrong type fails top and stops here. The colour must be exactly
// #RRGGBB, so #FFF is refused even though QColor reads it.
void ReadDesign(FieldReader &top, PlanDesign *d, QStringList *notes)
{
    if (!top.has(QStringLiteral("design"))) {
        top.object(QStringLiteral("design"), false);
        return;
    }
    FieldReader r(top.object(QStringLiteral("design"), false), top.name(QStringLiteral("design")), notes);
    // top.object has already recorded a non-object design, and reading fields of the empty object
    // it returned would add nothing.
    if (!top.ok())
        return;
    d->project = r.string(QStringLiteral("project"), false);
    d->shape = r.string(QStringLiteral("shape"), false);
    d->background = r.string(QStringLiteral("background"), false);
    const QString colour = r.string(QStringLiteral("colour"), false);
    if (!colour.isEmpty()) {
        d->colour = QColor::fromString(colour);
        if (colour.size() != 7 || !colour.startsWith(QLatin1Char('#')) || !d->colour.isValid())
            r.fail(QStringLiteral("colour"),
                   QStringLiteral("\"%1\" is no colour of the form #RRGGBB").arg(colour));
    }
    // paper falls back to 0 and landscape to true when absent.
    d->paper = r.integer(QStringLiteral("paper"), 0, 8, 0);
    d->landscape = r.boolean(QStringLiteral("landscape"), true);
    // Unknown fields are noted only when the design read without error.
    if (r.ok())
        r.noteUnknown();
    top.take(r);
}

// What the plan recorded of a photo's file; both or neither.
void ReadSource(FieldReader &photo, PlannedPhoto *p, QStringList *notes)
{
    // Called only when source is present. bytes and modified are both required, so a source
    // holding one of them fails the plan. Negative, fractional or above 2^53 bytes are rejected.
    // The photo's stamp changes only when both are good.
    FieldReader source(photo.object(QStringLiteral("source"), false), photo.name(QStringLiteral("source")),
                       notes);
    const double bytes = source.number(QStringLiteral("bytes"));
    if (source.ok() && (bytes < 0 || bytes > double(MaxExactSeed) || bytes != std::floor(bytes)))
        source.fail(QStringLiteral("bytes"), QStringLiteral("%1 is no file size").arg(bytes));
    const QString modified = source.string(QStringLiteral("modified"), true);
    // An unparsable time gives an invalid QDateTime. The check is skipped when an earlier field
    // already failed, so only the first cause is reported.
    const QDateTime when = QDateTime::fromString(modified, Qt::ISODateWithMs);
    if (source.ok() && !when.isValid())
        source.fail(QStringLiteral("modified"), QStringLiteral("\"%1\" is no date and time").arg(modified));
    if (source.ok()) {
        p->fileBytes = qint64(bytes);
        p->fileModified = when.toMSecsSinceEpoch();
        source.noteUnknown();
    }
    photo.take(source);
}

// The video the frames come from.
void ReadVideo(FieldReader &top, CollagePlan *plan, QStringList *notes)
{
    // Called only when the top object has a video; the path is fixed as video because it sits at
    // the top level. The file is required and must not be empty; duration may be missing and is
    // then 0.
    FieldReader video(top.object(QStringLiteral("video"), false), QStringLiteral("video"), notes);
    plan->video = video.string(QStringLiteral("file"), true);
    if (video.ok() && plan->video.isEmpty())
        video.fail(QStringLiteral("file"), QStringLiteral("empty"));
    // Example: 2.5e9 microseconds exceeds 2147483647 and fails, while 90000000 is accepted.
    const double duration = video.number(QStringLiteral("duration"), 0.0);
    // The frame grabber counts in 32-bit microseconds.
    if (video.ok() && (duration < 0 || duration > double(std::numeric_limits<qint32>::max()) ||
                       duration != std::floor(duration)))
        video.fail(QStringLiteral("duration"), QStringLiteral("%1 is outside 0..%2 microseconds")
                                                   .arg(duration)
                                                   .arg(std::numeric_limits<qint32>::max()));
    if (video.ok()) {
        plan->videoDurationUs = qint64(duration);
        video.noteUnknown();
    }
    top.take(video);
}

// One photo; bound is the largest box side the page allows.
void ReadPhoto(const QJsonValue &value, int index, int bound, PlannedPhoto *p, FieldReader &top,
               QStringList *notes)
{
    // Reads photo index into p, with every error flowing into top. bound caps width and height,
    // and twice bound caps how far x and y may reach.
    const QString path = QStringLiteral("photos[%1]").arg(index);
    if (!value.isObject()) {
        top.fail(QStringLiteral("photos"), QStringLiteral("photo %1: an object was expected, found %2")
                                               .arg(index)
                                               .arg(FieldReader::TypeName(value)));
        return;
    }
    FieldReader r(value.toObject(), path, notes);
    // A photo with file, or with neither key, is a file photo, so one naming neither fails as a
    // missing file. Only a photo with video alone is a video frame, whose position is a fraction
    // in 0..1.
    if (r.has(QStringLiteral("file")) || !r.has(QStringLiteral("video"))) {
        p->file = r.string(QStringLiteral("file"), true);
        if (r.ok() && p->file.isEmpty())
            r.fail(QStringLiteral("file"), QStringLiteral("empty"));
        if (r.has(QStringLiteral("video")))
            r.fail(QStringLiteral("video"), QStringLiteral("a photo is a file or a video frame, not both"));
    } else {
        const double at = r.number(QStringLiteral("video"));
        if (r.ok() && (at < 0 || at > 1))
            r.fail(QStringLiteral("video"), QStringLiteral("%1 is outside 0..1").arg(at));
        p->videoPosition = at;
    }
    // Example: a 2000 x 1500 page gives bound 4000 in ReadCollagePlan, so x and y lie in
    // -8000..8000 and width and height in 1..4000.
    const int far = 2 * bound; // a box may reach past the page's edges, not without end
    p->x = r.integer(QStringLiteral("x"), -far, far);
    p->y = r.integer(QStringLiteral("y"), -far, far);
    p->width = r.integer(QStringLiteral("width"), 1, bound);
    p->height = r.integer(QStringLiteral("height"), 1, bound);
    const double turn = r.number(QStringLiteral("rotation"), 0.0);
    if (r.ok()) {
        if (turn != std::floor(turn))
            r.fail(QStringLiteral("rotation"), QStringLiteral("%1 is not a whole number").arg(turn));
    }
    if (r.ok()) {
        // fmod keeps the sign, then one step of 360 brings the value into -180..180. Example: 370
        // becomes 10, -270 becomes 90 and -190 becomes 170, each with a note; 180 and -180 stay as
        // they are.
        double folded = std::fmod(turn, 360.0);
        if (folded > 180)
            folded -= 360;
        else if (folded < -180)
            folded += 360;
        if (folded != turn && notes)
            notes->append(QStringLiteral("%1.rotation: %2 taken as %3").arg(path).arg(turn).arg(folded));
        p->rotation = int(folded);
    }
    // Required and from 0; CheckStacking later demands distinct values.
    p->stack = r.integer(QStringLiteral("stack"), 0, std::numeric_limits<int>::max());
    // Frame and shadow grow the photo: held to its box, so the pixels drawn stay bounded.
    const int own = std::max(p->width, p->height);

    // Frame width is held to half the photo's longer side, and the shadow's radius and offset to
    // the whole side; for a 400 x 300 box that is 200 and 400.
    FieldReader frame(r.object(QStringLiteral("frame"), false), r.name(QStringLiteral("frame")), notes);
    p->frameType = frame.integer(QStringLiteral("type"), 0, 3, 0);
    p->frameWidth = frame.integer(QStringLiteral("width"), 0, own / 2, 0);
    frame.noteUnknown();
    r.take(frame);

    // Every effect field is optional, with a fallback of 0 or false.
    FieldReader effect(r.object(QStringLiteral("effect"), false), r.name(QStringLiteral("effect")), notes);
    EffectParameters &e = p->effectParams;
    p->effect = effect.integer(QStringLiteral("type"), 0, 9, 0);
    e.hue = effect.integer(QStringLiteral("hue"), -180, 180, 0);
    e.saturation = effect.integer(QStringLiteral("saturation"), -100, 100, 0);
    e.blur = effect.integer(QStringLiteral("blur"), 0, 10, 0);
    e.sharpness = effect.integer(QStringLiteral("sharpness"), 0, 20, 0);
    e.contrast = effect.integer(QStringLiteral("contrast"), -100, 100, 0);
    e.varyHue = effect.boolean(QStringLiteral("varyHue"), false);
    e.hueDraw = effect.integer(QStringLiteral("hueDraw"), 0, 359, 0);
    effect.noteUnknown();
    r.take(effect);

    FieldReader shadow(r.object(QStringLiteral("shadow"), false), r.name(QStringLiteral("shadow")), notes);
    p->shadeRadius = shadow.integer(QStringLiteral("radius"), 0, own, 0);
    p->shadeOffset = shadow.integer(QStringLiteral("offset"), -own, own, 0);
    // Intensity alone falls back to 100 rather than 0.
    p->shadeIntensity = shadow.integer(QStringLiteral("intensity"), 0, 100, 100);
    shadow.noteUnknown();
    r.take(shadow);

    // A missing filter takes Triangle; any value 0..7 is cast to ResampleFilter.
    p->filter = ResampleFilter(r.integer(QStringLiteral("filter"), 0, 7, int(ResampleFilter::Triangle)));
    p->pinned = r.boolean(QStringLiteral("pinned"), false);
    // A missing source leaves the photo's stamp as it was.
    if (r.has(QStringLiteral("source")))
        ReadSource(r, p, notes);
    p->favourite = r.boolean(QStringLiteral("favourite"), false);

    // When crop is present, all four fractions are required. x and y lie in 0..1, and width and
    // height are positive. Their ends may pass 1 by 1e-9 to absorb rounding and are then clipped
    // to 1: x 0.25 with width 0.7500000000001 is stored with width 0.75.
    if (r.has(QStringLiteral("crop"))) {
        FieldReader crop(r.object(QStringLiteral("crop"), false), r.name(QStringLiteral("crop")), notes);
        const double cx = crop.number(QStringLiteral("x"));
        const double cy = crop.number(QStringLiteral("y"));
        const double cw = crop.number(QStringLiteral("width"));
        const double ch = crop.number(QStringLiteral("height"));
        if (crop.ok()) {
            const double slack = 1e-9;
            if (cx < 0 || cx >= 1)
                crop.fail(QStringLiteral("x"), QStringLiteral("%1 is outside 0..1").arg(cx));
            else if (cy < 0 || cy >= 1)
                crop.fail(QStringLiteral("y"), QStringLiteral("%1 is outside 0..1").arg(cy));
            else if (cw <= 0 || cx + cw > 1 + slack)
                crop.fail(QStringLiteral("width"), QStringLiteral("%1 does not fit in the picture").arg(cw));
            else if (ch <= 0 || cy + ch > 1 + slack)
                crop.fail(QStringLiteral("height"), QStringLiteral("%1 does not fit in the picture").arg(ch));
        }
        if (crop.ok())
            p->crop = QRectF(cx, cy, std::min(cw, 1 - cx), std::min(ch, 1 - cy));
        crop.noteUnknown();
        r.take(crop);
    }
    if (r.ok())
        r.noteUnknown();
    top.take(r);
}

// Stacking orders must be distinct; gaps are closed, keeping the order.
void CheckStacking(CollagePlan *plan, FieldReader &top, QStringList *notes)
{
    // DrawingOrder sorts by stack, so equal stacks end up adjacent and one comparison with the
    // neighbour finds any duplicate. Example: stacks 5, 2, 9 give order 1, 0, 2; the first stack
    // is 2, not 0, so there are gaps, and the photos are renumbered 1, 0, 2.
    QList<int> order = DrawingOrder(*plan);
    bool gaps = false;
    for (int i = 0; i < int(order.size()); ++i) {
        PlannedPhoto &p = plan->photos[order[i]];
        if (i > 0 && p.stack == plan->photos[order[i - 1]].stack) {
            // The message names the later photo in drawing order and the earlier one sharing its
            // stack.
            top.fail(QStringLiteral("photos[%1].stack").arg(order[i]),
                     QStringLiteral("%1 is also the stack of photos[%2]").arg(p.stack).arg(order[i - 1]));
            return;
        }
        gaps = gaps || p.stack != i;
    }
    if (!gaps)
        return;
    for (int i = 0; i < int(order.size()); ++i)
        plan->photos[order[i]].stack = i;
    if (notes)
        notes->append(
            QStringLiteral("photos: the stacking order had gaps; renumbered 0..%1 in the same order")
                .arg(order.size() - 1));
}

} // namespace

// Carries a planned photo's box size as the treatment's cell, plus its frame, shadow, effect and
// filter; position, rotation and crop are not part of it.
PhotoTreatment TreatmentOf(const PlannedPhoto &photo)
{
    PhotoTreatment t;
    t.cellWidth = photo.width;
    t.cellHeight = photo.height;
    t.frameType = photo.frameType;
    t.frameWidth = photo.frameWidth;
    t.shadeRadius = photo.shadeRadius;
    t.shadeOffset = photo.shadeOffset;
    t.shadeIntensity = photo.shadeIntensity;
    t.effect = photo.effect;
    t.effectParams = photo.effectParams;
    t.filter = photo.filter;
    return t;
}

// Returns indices of plan.photos from bottom to top. The stable sort keeps photos with equal
// stacks in list order.
QList<int> DrawingOrder(const CollagePlan &plan)
{
    QList<int> order;
    order.reserve(plan.photos.size());
    for (int i = 0; i < int(plan.photos.size()); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&plan](int a, int b) { return plan.photos[a].stack < plan.photos[b].stack; });
    return order;
}

namespace {

// "faces": one entry per picture, its shown size and its boxes as [x, y, width, height]
// fractions of it.
QJsonArray FacesJson(const QMap<QString, PictureFaces> &faces)
{
    QJsonArray out;
    // QMap iterates in key order, so entries are written sorted by file name; width and height
    // give the picture size the fractions refer to.
    for (auto it = faces.constBegin(); it != faces.constEnd(); ++it) {
        QJsonArray boxes;
        for (const QRectF &b : it.value().boxes)
            boxes.append(QJsonArray{b.x(), b.y(), b.width(), b.height()});
        out.append(QJsonObject{{"file", it.key()},
                               {"width", it.value().picture.width()},
                               {"height", it.value().picture.height()},
                               {"boxes", boxes}});
    }
    return out;
}

// Called only when faces is present. Each entry needs a file, a width and height in 1..1000000,
// and a boxes list of four-number arrays. A box must have positive size and lie in the picture,
// with its right and bottom edges allowed 0.0001 past 1. The first bad entry ends the loop.
void ReadFaces(FieldReader &top, QMap<QString, PictureFaces> *faces, QStringList *notes)
{
    const QJsonArray list = top.array(QStringLiteral("faces"));
    for (int i = 0; i < int(list.size()) && top.ok(); ++i) {
        const QString where = top.name(QStringLiteral("faces")) + QStringLiteral("[%1]").arg(i);
        if (!list[i].isObject()) {
            top.fail(QStringLiteral("faces"), QStringLiteral("entry %1: an object was expected").arg(i));
            return;
        }
        FieldReader r(list[i].toObject(), where, notes);
        PictureFaces entry;
        const QString file = r.string(QStringLiteral("file"), true);
        const int w = r.integer(QStringLiteral("width"), 1, 1000000);
        const int h = r.integer(QStringLiteral("height"), 1, 1000000);
        entry.picture = QSize(w, h);
        const QJsonArray boxes = r.ok() ? r.array(QStringLiteral("boxes")) : QJsonArray();
        for (int b = 0; b < int(boxes.size()) && r.ok(); ++b) {
            const QJsonArray v = boxes[b].toArray();
            bool good = boxes[b].isArray() && v.size() == 4;
            double n[4] = {};
            for (int k = 0; good && k < 4; ++k) {
                n[k] = v[k].toDouble(-1);
                good = v[k].isDouble() && std::isfinite(n[k]) && n[k] >= 0 && n[k] <= 1;
            }
            if (!good || n[2] <= 0 || n[3] <= 0 || n[0] + n[2] > 1.0001 || n[1] + n[3] > 1.0001)
                r.fail(QStringLiteral("boxes"),
                       QStringLiteral("box %1: four fractions 0..1 of the picture were expected").arg(b));
            else
                entry.boxes.append(QRectF(n[0], n[1], n[2], n[3]));
        }
        r.noteUnknown();
        top.take(r);
        // An entry goes in only while everything read well; a repeated file name keeps the later
        // entry.
        if (top.ok())
            faces->insert(file, entry);
    }
}

} // namespace

// Writes the fixed format and version, the page, the seed, the design and the photos in list
// order. The video and faces are written only when set, and the colour only when valid. compact
// chooses one-line JSON over indented.
QByteArray WriteCollagePlan(const CollagePlan &plan, bool compact)
{
    QJsonObject top;
    top.insert("format", kFormat);
    top.insert("version", CollagePlanVersion);
    top.insert("page", QJsonObject{{"width", plan.width}, {"height", plan.height}, {"dpi", plan.dpi}});
    // Example: seed 12345 goes out as a number, while seed 2^60 goes out as the text
    // 1152921504606846976, which ReadCollagePlan reads back with toULongLong.
    if (plan.seed <= MaxExactSeed)
        top.insert("seed", double(plan.seed));
    else
        top.insert("seed", QString::number(plan.seed));
    QJsonObject design{{"project", plan.design.project},
                       {"shape", plan.design.shape},
                       {"background", plan.design.background},
                       {"paper", plan.design.paper},
                       {"landscape", plan.design.landscape}};
    if (plan.design.colour.isValid())
        design.insert("colour", plan.design.colour.name(QColor::HexRgb));
    top.insert("design", design);
    QJsonArray photos;
    for (const PlannedPhoto &p : plan.photos)
        photos.append(PhotoJson(p));
    top.insert("photos", photos);
    if (!plan.video.isEmpty())
        top.insert("video", QJsonObject{{"file", plan.video}, {"duration", double(plan.videoDurationUs)}});
    if (!plan.faces.isEmpty())
        top.insert("faces", FacesJson(plan.faces));
    return QJsonDocument(top).toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

// Clears plan first and again on any later failure, so a false return always leaves an empty plan
// with error set. Each step runs only while top is ok, so error names the first failing field.
bool ReadCollagePlan(const QByteArray &text, CollagePlan *plan, QString *error, QStringList *notes)
{
    *plan = CollagePlan();
    // Checked before parsing, so an oversized text is never parsed.
    if (text.size() > MaxPlanFileBytes) {
        *error = QStringLiteral("the plan is larger than %1 MB").arg(MaxPlanFileBytes >> 20);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("line %1: %2").arg(LineAt(text, parse.offset)).arg(parse.errorString());
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("the plan is no JSON object");
        return false;
    }
    FieldReader top(doc.object(), QString(), notes);
    const QString format = top.string(QStringLiteral("format"), true);
    if (top.ok() && format != kFormat)
        top.fail(QStringLiteral("format"), QStringLiteral("\"%1\" is not a collage plan").arg(format));
    const double version = top.number(QStringLiteral("version"));
    // Only the exact version is accepted; a higher one is reported as newer, and any other as
    // unknown.
    if (top.ok() && version != CollagePlanVersion)
        top.fail(QStringLiteral("version"), version > CollagePlanVersion
                                                ? QStringLiteral("%1 is newer than this program reads (%2)")
                                                      .arg(version)
                                                      .arg(CollagePlanVersion)
                                                : QStringLiteral("%1 is unknown").arg(version));
    if (!top.ok()) {
        *error = top.error();
        return false;
    }

    // page is required. Its width and height run from 1 to MaxPlanPageSide, and dpi, 0 when
    // missing, runs up to 100000.
    FieldReader page(top.object(QStringLiteral("page"), true), QStringLiteral("page"), notes);
    if (top.ok()) {
        plan->width = page.integer(QStringLiteral("width"), 1, MaxPlanPageSide);
        plan->height = page.integer(QStringLiteral("height"), 1, MaxPlanPageSide);
        plan->dpi = page.integer(QStringLiteral("dpi"), 0, 100000, 0);
        page.noteUnknown();
        top.take(page);
    }
    // Read by hand because it may be a number or text. A number must be whole and at most 2^53;
    // text may be any value toULongLong accepts. known() keeps the key from being noted, and a
    // missing seed leaves the plan's default.
    if (top.has(QStringLiteral("seed")) && top.ok()) {
        const QJsonValue seed = doc.object().value(QStringLiteral("seed"));
        bool ok = false;
        if (seed.isString()) {
            plan->seed = seed.toString().toULongLong(&ok);
        } else if (seed.isDouble()) {
            const double d = seed.toDouble();
            ok = d >= 0 && d <= double(MaxExactSeed) && d == std::floor(d);
            plan->seed = ok ? quint64(d) : 0;
        }
        top.known(QStringLiteral("seed"));
        if (!ok)
            top.fail(QStringLiteral("seed"), QStringLiteral("a whole number from 0 was expected"));
    }
    if (top.ok())
        ReadDesign(top, &plan->design, notes);
    if (top.ok() && top.has(QStringLiteral("video")))
        ReadVideo(top, plan, notes);
    // photos is required, and more than MaxPlanPhotos fails before any photo is read.
    const QJsonArray photos = top.ok() ? top.array(QStringLiteral("photos")) : QJsonArray();
    if (top.ok() && photos.size() > MaxPlanPhotos)
        top.fail(QStringLiteral("photos"),
                 QStringLiteral("%1 photos, more than %2").arg(photos.size()).arg(MaxPlanPhotos));
    if (!top.ok()) {
        *error = top.error();
        *plan = CollagePlan();
        return false;
    }
    // Box sides may reach twice the page's longer side; ReadPhoto doubles this again for
    // positions.
    const int bound = 2 * std::max(plan->width, plan->height);
    plan->photos.resize(photos.size());
    for (int i = 0; i < int(photos.size()) && top.ok(); ++i)
        ReadPhoto(photos[i], i, bound, &plan->photos[i], top, notes);
    if (top.ok())
        CheckStacking(plan, top, notes);
    if (top.ok() && top.has(QStringLiteral("faces")))
        ReadFaces(top, &plan->faces, notes);
    // Unknown top-level fields are noted only for a plan that read fully.
    if (top.ok())
        top.noteUnknown();
    if (!top.ok()) {
        *error = top.error();
        *plan = CollagePlan();
        return false;
    }
    return true;
}

// Refuses a path that exists but is not a regular file, such as a folder, then reads and parses
// it. After a good read, relative names in photos, design, video and faces are made absolute
// against the plan's folder and cleaned.
bool ReadCollagePlanFile(const QString &path, CollagePlan *plan, QString *error, QStringList *notes)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Checked on the file's size before readAll, so an oversized file is never loaded.
    if (file.size() > MaxPlanFileBytes) {
        *error = QStringLiteral("the plan is larger than %1 MB").arg(MaxPlanFileBytes >> 20);
        return false;
    }
    if (!ReadCollagePlan(file.readAll(), plan, error, notes))
        return false;
    const QDir folder = QFileInfo(path).absoluteDir();
    // Example: with the plan in folder work/plans, ../photos/a.jpg becomes the absolute form of
    // work/photos/a.jpg. Empty and absolute names stay as they are.
    const auto resolve = [&folder](QString &name) {
        if (!name.isEmpty() && QDir::isRelativePath(name))
            name = QDir::cleanPath(folder.absoluteFilePath(name));
    };
    for (PlannedPhoto &p : plan->photos)
        resolve(p.file);
    resolve(plan->design.project);
    resolve(plan->design.shape);
    resolve(plan->design.background);
    resolve(plan->video);
    // Face entries are keyed by file, so they are rebuilt under the resolved names to match the
    // photos' files; if two names resolve alike, the later one in key order wins.
    QMap<QString, PictureFaces> faces;
    for (auto it = plan->faces.constBegin(); it != plan->faces.constEnd(); ++it) {
        QString name = it.key();
        resolve(name);
        faces.insert(name, it.value());
    }
    plan->faces = std::move(faces);
    return true;
}

namespace {

// -1 in both fields marks a file that is missing or is not a regular file, as StampOf returns for
// either.
struct FileStamp {
    qint64 bytes = -1, modified = -1;
};

FileStamp StampOf(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace

// Stamps each file photo with its file's size and modification time. A file that is not there gets
// -1, which PhotoJson then writes as no source. Video-frame photos are skipped.
void RecordPlanFiles(CollagePlan *plan)
{
    QHash<QString, FileStamp> seen; // a repeated photo is looked at once
    for (PlannedPhoto &p : plan->photos) {
        if (p.file.isEmpty())
            continue;
        auto it = seen.find(p.file);
        if (it == seen.end())
            it = seen.insert(p.file, StampOf(p.file));
        p.fileBytes = it->bytes;
        p.fileModified = it->bytes < 0 ? -1 : it->modified;
    }
}

// Lists each file once, in photo order, when its size or modification time differs from the plan's
// stamp. Photos without a stamp are skipped.
QStringList ChangedPlanFiles(const CollagePlan &plan)
{
    QStringList changed;
    QSet<QString> looked;
    for (const PlannedPhoto &p : plan.photos) {
        if (p.file.isEmpty() || p.fileBytes < 0 || looked.contains(p.file))
            continue;
        looked.insert(p.file);
        const FileStamp now = StampOf(p.file);
        // A file that has gone is not changed: rendering names it as missing.
        if (now.bytes >= 0 && (now.bytes != p.fileBytes || now.modified != p.fileModified))
            changed.append(p.file);
    }
    return changed;
}

} // namespace mtv
