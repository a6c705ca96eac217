#pragma once
// Projects in the window: saving the design and the collage options as a
// project pair (document and layered image), opening one dropped from the
// Projects gallery MultiProj, deleting one and refreshing the gallery.
//
// Constructed by the main window after the layout controller; finds its
// controls by object name under root (the option controls of the Layout,
// Collage, Effects and Settings pages, MultiProj's menu items Deleteproject1
// and Refreshprojectlist1) and answers the layout controller's
// saveProjectRequested and projectDropRequested.

#include "common/Folders.h"
#include "layout/ProjectFile.h"

#include <QObject>

#include <functional>

class QWidget;

namespace mtv {

class LayoutController;

class ProjectController : public QObject {
    Q_OBJECT
public:
    ProjectController(QWidget *root, LayoutController *layout, const Folders &folders,
                      QObject *parent = nullptr);

    // The options a project stores, as the controls show them now.
    ProjectOptions currentOptions() const;
    // Asked before an opened project replaces the design shown; false keeps it.
    void setMayReplaceDesign(std::function<bool()> mayReplace) { mayReplaceDesign_ = std::move(mayReplace); }

    // Where a saved project gets the plan of the collage it keeps (given the
    // document's path; empty: none), so the collage comes back on opening.
    void setPlanAccess(std::function<QByteArray(const QString &xmlPath)> plan) { planFor_ = std::move(plan); }

signals:
    // The design shown is now the one in the project files of that name (saved or opened).
    void designMatchesProject(const QString &name);
    // A project just opened keeps the plan of its collage.
    void projectPlanOpened(const QByteArray &plan);

public slots:
    void SaveProject();
    // Opens base + ".xml" (base: the project's path without extension).
    void ReadProjectXml(const QString &base);
    void DeleteProject();
    void RefreshProjectList();

private:
    // Puts the options doc could read into their controls, in document order;
    // false with *error at the first one a control cannot take.
    bool applyOptions(const ProjectDocument &doc, QString *error);

    QWidget *root_;
    LayoutController *layout_;
    const Folders &folders_;
    std::function<QByteArray(const QString &)> planFor_;
    std::function<bool()> mayReplaceDesign_;
};

} // namespace mtv
