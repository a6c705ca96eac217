// Saving, opening, deleting and listing projects.

#include "layout/ui/ProjectController.h"

#include "common/Functions.h"
#include "common/UserPrompts.h"
#include "common/ui/ThumbnailList.h"
#include "layout/Placement.h"
#include "layout/ProjectLayers.h"
#include "layout/PsdFile.h"
#include "layout/ui/LayerCanvas.h"
#include "layout/ui/LayoutController.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QWidget>

#include <iterator>
#include <optional>
#include <variant>

namespace mtv {

namespace {

QString InParentheses(const QString &message)
{
    return QStringLiteral(" (") + message + QStringLiteral(")");
}

// The control of each option, in document order (ProjectOptionNames).
enum class Control { Combo, Slider, Check, Radio, Colour };
struct OptionControl {
    const char *name;
    Control control;
    std::variant<int ProjectOptions::*, bool ProjectOptions::*> field;
    const char *partner = nullptr; // the radio button that is on when this one is off
};
const OptionControl kOptionControls[] = {
    {"CBPaperSize", Control::Combo, &ProjectOptions::size},
    {"FrameComboBox", Control::Combo, &ProjectOptions::frame},
    {"ShadeColorBar", Control::Slider, &ProjectOptions::intensity},
    {"ShadeDepthBar", Control::Slider, &ProjectOptions::depth},
    {"SizeBar", Control::Slider, &ProjectOptions::enlarge},
    {"RotBar", Control::Slider, &ProjectOptions::maxrot},
    {"BackBox", Control::Check, &ProjectOptions::back},
    {"BackColShape", Control::Colour, &ProjectOptions::colour},
    {"CBFollowShape", Control::Check, &ProjectOptions::follow},
    {"ResizeSlider", Control::Slider, &ProjectOptions::resize},
    {"RimThickSlider", Control::Slider, &ProjectOptions::rimthick},
    {"RBLand", Control::Radio, &ProjectOptions::orientation, "RBPort"},
    {"RBFollow", Control::Radio, &ProjectOptions::type, "RBMultiple"},
    {"RBTiles", Control::Radio, &ProjectOptions::tiles},
    {"RBFull", Control::Radio, &ProjectOptions::fill},
    {"RBStretch", Control::Radio, &ProjectOptions::stretch},
    {"ColorBox", Control::Combo, &ProjectOptions::effect},
    {"HueBar", Control::Slider, &ProjectOptions::hue},
    {"SatBar", Control::Slider, &ProjectOptions::saturation},
    {"BlurBar", Control::Slider, &ProjectOptions::blur},
    {"SharpBar", Control::Slider, &ProjectOptions::sharpness},
    {"ContrastBar", Control::Slider, &ProjectOptions::contrast},
    // Beyond the options every project has: applied after them (RBMosaic overrides the type).
    {"RBMosaic", Control::Radio, &ProjectOptions::mosaic},
    {"CBMosaicShape", Control::Check, &ProjectOptions::mosaicShape},
    {"GapBar", Control::Slider, &ProjectOptions::mosaicGap},
    {"CropBar", Control::Slider, &ProjectOptions::cropLimit},
};

// The colour button keeps its colour in this property; the swatch shows it.
constexpr const char *kSelectedColour = "selectedColour";

QColor SelectedColour(const QWidget *button)
{
    const QVariant v = button ? button->property(kSelectedColour) : QVariant();
    return v.isValid() ? v.value<QColor>() : QColor(Qt::white);
}

void SetSelectedColour(QWidget *button, const QColor &colour)
{
    button->setProperty(kSelectedColour, colour);
    button->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(colour.name(QColor::HexRgb)));
}

// A check box or radio button set from code runs its click handler when the
// value changes, as a user's click would.
void SetChecked(QAbstractButton *b, bool on)
{
    if (b->isChecked() == on)
        return;
    if (b->isEnabled())
        b->click();
    else
        b->setChecked(on);
}

} // namespace

ProjectController::ProjectController(QWidget *root, LayoutController *layout, const Folders &folders,
                                     QObject *parent)
    : QObject(parent), root_(root), layout_(layout), folders_(folders)
{
    setObjectName(QStringLiteral("ProjectController"));
    connect(layout_, &LayoutController::saveProjectRequested, this, &ProjectController::SaveProject);
    connect(layout_, &LayoutController::projectDropRequested, this, &ProjectController::ReadProjectXml);
    if (auto *a = root->findChild<QAction *>(QStringLiteral("Deleteproject1")))
        connect(a, &QAction::triggered, this, &ProjectController::DeleteProject);
    if (auto *a = root->findChild<QAction *>(QStringLiteral("Refreshprojectlist1")))
        connect(a, &QAction::triggered, this, &ProjectController::RefreshProjectList);
    // Undoing the opening of a project puts back every option it changed.
    layout_->setOptionAccess([this] { return currentOptions(); },
                             [this](const ProjectOptions &options) {
                                 ProjectDocument all;
                                 all.options = options;
                                 all.optionsRead = int(ProjectOptionNames().size());
                                 QString ignored;
                                 applyOptions(all, &ignored);
                             });
}

// ---- options ----

ProjectOptions ProjectController::currentOptions() const
{
    ProjectOptions o;
    for (const OptionControl &c : kOptionControls) {
        QWidget *w = root_->findChild<QWidget *>(QString::fromLatin1(c.name));
        if (!w)
            continue;
        int value = 0;
        switch (c.control) {
        case Control::Combo:
            value = static_cast<QComboBox *>(w)->currentIndex();
            break;
        case Control::Slider:
            value = static_cast<QAbstractSlider *>(w)->value();
            break;
        case Control::Check:
        case Control::Radio:
            value = static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
            break;
        case Control::Colour:
            value = ColourToProject(SelectedColour(w));
            break;
        }
        if (auto *i = std::get_if<int ProjectOptions::*>(&c.field))
            o.**i = value;
        else
            o.*std::get<bool ProjectOptions::*>(c.field) = value != 0;
    }
    if (auto *faces = root_->findChild<QAbstractButton *>(QStringLiteral("CBKeepFaces")))
        o.faces = faces->isChecked();
    return o;
}

bool ProjectController::applyOptions(const ProjectDocument &doc, QString *error)
{
    const QStringList &names = ProjectOptionNames();
    // The options after the document's own list are read only when the whole list was.
    const int applied =
        doc.optionsRead < int(names.size()) ? doc.optionsRead : int(std::size(kOptionControls));
    for (int k = 0; k < applied; ++k) {
        const OptionControl &c = kOptionControls[k];
        const int value = std::holds_alternative<int ProjectOptions::*>(c.field)
                              ? doc.options.*std::get<int ProjectOptions::*>(c.field)
                              : int(doc.options.*std::get<bool ProjectOptions::*>(c.field));
        QWidget *w = root_->findChild<QWidget *>(QString::fromLatin1(c.name));
        if (!w)
            continue;
        switch (c.control) {
        case Control::Combo: {
            auto *combo = static_cast<QComboBox *>(w);
            if (value < 0 || value >= combo->count()) {
                *error = QStringLiteral("%1 %2 is not an item of %3").arg(names[k]).arg(value).arg(c.name);
                return false;
            }
            combo->setCurrentIndex(value);
            break;
        }
        case Control::Slider:
            static_cast<QAbstractSlider *>(w)->setValue(value);
            break;
        case Control::Check:
            SetChecked(static_cast<QAbstractButton *>(w), value != 0);
            break;
        case Control::Radio:
            // A radio button is only ever switched on; its group switches the others off.
            if (value != 0)
                SetChecked(static_cast<QAbstractButton *>(w), true);
            else if (auto *other = c.partner
                                       ? root_->findChild<QAbstractButton *>(QString::fromLatin1(c.partner))
                                       : nullptr)
                SetChecked(other, true);
            break;
        case Control::Colour:
            SetSelectedColour(w, ColourFromProject(value));
            break;
        }
    }
    if (auto *faces = root_->findChild<QAbstractButton *>(QStringLiteral("CBKeepFaces")))
        SetChecked(faces, doc.options.faces);
    if (doc.optionsRead < int(names.size())) {
        *error = doc.optionError;
        return false;
    }
    return true;
}

// ---- save ----

void ProjectController::SaveProject()
{
    const QString chosen =
        UserPrompts::instance().saveFile(QStringLiteral("Save file"), folders_.ProjectsFolder,
                                         QStringLiteral("Montavigo project files|*.xml"));
    if (chosen.isEmpty())
        return;
    const QString base = ProjectBaseName(chosen);
    if (!MayOverwrite({base + QStringLiteral(".xml"), base + QStringLiteral(".psd")}, iact(190), iact(196)))
        return;
    const QString name = QFileInfo(base).fileName();
    const LayerStack design = layout_->layers(); // the copy both files are made from
    const PageState &page = layout_->page();
    auto *crop = root_->findChild<QAbstractButton *>(QStringLiteral("CBCrop"));
    const QByteArray plan = planFor_ ? planFor_(base + QStringLiteral(".xml")) : QByteArray();
    const ProjectSaveOutcome out = SaveProjectPair(
        base, WriteProjectXmlBytes(name, currentOptions(), design, plan),
        ProjectLayeredImage(design, QSize(page.LayoutWidth, page.LayoutHeight), crop && crop->isChecked()));
    if (!out.backupError.isEmpty()) {
        UserPrompts::instance().warning(out.backupError);
        return;
    }
    if (!out.xmlError.isEmpty())
        LogActivity(iact(109) + InParentheses(out.xmlError));
    if (!out.psdError.isEmpty()) {
        UserPrompts::instance().warning(out.psdError);
        return;
    }
    if (ThumbnailList *g = layout_->gallery(FromMultiProj)) {
        g->clear();
        layout_->AddProjectFolderToGallery(g, folders_.ProjectsFolder);
        layout_->TrimProjectCaptions();
    }
    // The success line names both files, so it is not written when the document failed.
    if (out.xmlError.isEmpty())
        LogActivity(iact(60) + QStringLiteral(" \"") + name + QStringLiteral("\" ") + iact(61));
    // The Save page proposes the project's name for the collage file.
    root_->setProperty("projectName", name);
    if (out.xmlError.isEmpty())
        emit designMatchesProject(name);
}

// ---- open ----

void ProjectController::ReadProjectXml(const QString &base)
{
    // A document that cannot be read loads nothing and says nothing.
    ProjectDocument doc;
    if (!ReadProjectFile(base + QStringLiteral(".xml"), &doc))
        return;
    const QVariant shownName = root_->property("projectName");
    root_->setProperty("projectName", QFileInfo(base).fileName());
    const QStringList missing = MissingProjectArtwork(doc);
    if (!missing.isEmpty()) {
        // Name every missing file, so the user knows what to bring back.
        QStringList shown;
        for (const QString &file : missing)
            shown << QLatin1Char('"') + QDir::toNativeSeparators(file) + QLatin1Char('"');
        LogActivity(iact(111) + InParentheses(shown.join(QStringLiteral(", "))));
        UserPrompts::instance().warning(JoinLines(QStringList{iact(111), iact(112)} + shown));
        return;
    }
    // The page and the layered image are checked before anything changes.
    QString problem = ProjectPageProblem(doc);
    if (!problem.isEmpty()) {
        LogActivity(iact(191) + InParentheses(base + QStringLiteral(".xml: ") + problem));
        UserPrompts::instance().warning(iact(191));
        return;
    }
    std::optional<PsdDocument> layered;
    if (ProjectHasDrawnShape(doc)) {
        const QString psd = base + QStringLiteral(".psd");
        // A depth or colour mode we do not read is said as such, not as a mismatch.
        PsdHeader header;
        QString refusal = iact(192);
        if (ReadPsdHeader(psd, &header) && !PsdFormatProblem(header).isEmpty())
            refusal = header.depth != 8 ? iact(197) + QLatin1Char(' ') + QString::number(header.depth)
                                        : iact(198) + QLatin1Char(' ') + PsdColourModeName(header.colourMode);
        layered.emplace();
        if (!LoadPsd(psd, &*layered, &problem))
            problem = psd + QStringLiteral(": ") + problem;
        else
            problem = LayeredImageProblem(doc, *layered);
        if (!problem.isEmpty()) {
            LogActivity(refusal + InParentheses(problem));
            UserPrompts::instance().warning(refusal);
            return;
        }
    }
    // Layer 0 did not describe the page the layers were saved on: it is back on that page.
    if (!doc.pageNote.isEmpty()) {
        LogActivity(iact(199) + InParentheses(base + QStringLiteral(".xml: ") + doc.pageNote));
        UserPrompts::instance().warning(iact(199));
    }
    // Asked only now that the project can replace the design shown, and about that design.
    if (mayReplaceDesign_) {
        root_->setProperty("projectName", shownName);
        if (!mayReplaceDesign_())
            return;
        root_->setProperty("projectName", QFileInfo(base).fileName());
    }
    // Opening is one step back to the design and the options shown before, and no further.
    DesignState before = layout_->designState();
    before.options = currentOptions();

    LayoutState &state = layout_->state();
    QString why;
    state.ProjectLoading = true;
    const bool optionsRead = applyOptions(doc, &why);
    state.ProjectLoading = false;
    if (!optionsRead)
        LogActivity(iact(113) + InParentheses(why));
    // The page follows the project's paper size and orientation.
    layout_->SetImageSize();

    auto checked = [this](const char *name) {
        auto *b = root_->findChild<QAbstractButton *>(QString::fromLatin1(name));
        return b && b->isChecked();
    };
    const PageState &page = layout_->page();
    ProjectLayerSources sources;
    sources.page = QSize(page.LayoutWidth, page.LayoutHeight);
    sources.backgroundMode = checked("RBFull") ? 1 : checked("RBStretch") ? 2 : 0;
    sources.tileScale = TileScale(page);
    sources.shapeVisible = checked("RBFollow");
    QHash<QString, QImage> loaded; // the pictures as read, before they were fitted to the page
    sources.loadPicture = [&loaded](const QString &file, QString *error) {
        const QImage picture = LoadLayerPicture(file, error);
        loaded.insert(file, picture);
        return picture;
    };
    sources.galleryShape = [this, &state](int item, QString *error) {
        state.SelectedItem = item;
        const QImage picture = layout_->BuildShapePicture();
        if (picture.isNull())
            *error = QStringLiteral("the Shape gallery has no picture for item %1").arg(item);
        return picture;
    };
    sources.layeredImageLayer = [&base, &layered](int index, QString *error) {
        if (!layered || index < 0 || index >= layered->layers.size()) {
            *error = QStringLiteral("%1.psd holds no layer %2").arg(base).arg(index);
            return PsdLayer();
        }
        return layered->layers[index];
    };
    LayerStack rebuilt;
    if (!RebuildProjectLayers(doc, sources, &rebuilt, &why))
        LogActivity(iact(114) + InParentheses(why));

    // The layout takes the whole copy: the previous design is gone.
    state.Layers = rebuilt;
    state.CurrentLayer = quint16(qMax(0, rebuilt.count() - 1));
    state.BackgroundCopy = rebuilt.isEmpty() ? QImage() : rebuilt.layer(0).picture;
    if (rebuilt.records.record(0).type == KindBackground)
        layout_->setBackgroundSource(loaded.value(rebuilt.records.record(0).file));
    if (LayerCanvas *view = layout_->layoutView()) {
        view->setCurrentLayer(state.CurrentLayer);
        view->invalidateCache();
    }
    layout_->SyncLayoutMirrors();
    // A design saved with "No background" shows its colour, not the picture it keeps for later.
    if (checked("BackBox"))
        layout_->FillBackgroundLayer(
            SelectedColour(root_->findChild<QWidget *>(QStringLiteral("BackColShape"))));
    layout_->commitChange(before, true);
    emit designMatchesProject(QFileInfo(base).fileName());
    // The collage drawn over the design comes back once the design is in place.
    if (!doc.planError.isEmpty())
        LogActivity(iact(113) + InParentheses(doc.planError));
    else if (!doc.plan.isEmpty())
        emit projectPlanOpened(doc.plan);
}

// ---- delete and refresh ----

void ProjectController::DeleteProject()
{
    ThumbnailList *g = layout_->gallery(FromMultiProj);
    const int item = layout_->state().SelectedItem;
    if (!g || item < 0 || item >= g->count())
        return;
    const QString file = g->fileName(item);
    const QString path = file.left(qMax(0, int(file.size()) - 4));
    const QString name = QFileInfo(path).fileName();
    const QString question = iact(32) + QStringLiteral("\r \"") + name + QStringLiteral("\" ") + iact(33);
    if (UserPrompts::instance().question(question) != Answer::Yes)
        return;
    for (const QString &target : {path + QStringLiteral(".psd"), path + QStringLiteral(".xml")}) {
        QFile f(target);
        if (f.exists() && !f.remove()) {
            LogActivity(iact(36) + InParentheses(target + QStringLiteral(": ") + f.errorString()));
            return;
        }
    }
    g->removeAt(item);
    g->viewport()->update();
    LogActivity(iact(34) + QStringLiteral(" \"") + path + QStringLiteral("\" ") + iact(35));
}

void ProjectController::RefreshProjectList()
{
    ThumbnailList *g = layout_->gallery(FromMultiProj);
    if (!g)
        return;
    // The captions keep their extension until the next save or start.
    g->clear();
    layout_->AddProjectFolderToGallery(g, folders_.ProjectsFolder);
}

} // namespace mtv
