/*
 * Derives a project's path, name and caption from path text alone, without touching the disk.
 * Opening keeps the folder in the name, while saving drops it and adds the version to the caption.
 */
#include "intake/LogProject.h"

#include "core/Helpers.h"
#include "core/SameText.h"
#include "core/Unit_Util.h"

#include <string_view>

namespace {

constexpr std::size_t ExtensionLength = 4; // ".qlx"

// Cuts the last four characters whatever they are; a shorter text gives an empty one, as the
// unsigned subtraction would wrap.
std::string WithoutExtension(const std::string& text) {
    return text.size() < ExtensionLength ? std::string()
                                         : text.substr(0, text.size() - ExtensionLength);
}

std::string FileNameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1); // npos + 1 == 0
}

bool EndsWithProjectExtension(const std::string& path) {
    return path.size() >= ExtensionLength &&
           SameText(std::string_view(path).substr(path.size() - ExtensionLength), ".qlx");
}

} // namespace

TProjectFile ProjectAfterOpen(const std::string& projectPath) {
    const std::string name = WithoutExtension(projectPath);
    return {projectPath, name, std::string(ProductName) + " - " + name};
}

TProjectFile ProjectAfterSaveAs(const std::string& chosenPath) {
    TProjectFile project;
    // "/a/Web.QLX" stays as it is and names the project "Web"; "/a/web.log" becomes
    // "/a/web.log.qlx", named "web.log".
    if (EndsWithProjectExtension(chosenPath)) {
        project.Path = chosenPath;
        project.ProjectName = WithoutExtension(FileNameOf(chosenPath));
    } else {
        project.Path = chosenPath + ".qlx";
        project.ProjectName = FileNameOf(chosenPath);
    }
    project.Caption = std::string(ProductName) + GetVersionText(0) + " - " + project.ProjectName;
    return project;
}

std::string CaptionWithoutProject() {
    return ProductName;
}
