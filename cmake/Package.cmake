# The Debian package (CPack's DEB generator); scripts/package.sh builds it:
#   cpack --config build-deb/CPackConfig.cmake
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME montavigo)
set(CPACK_PACKAGE_VENDOR Orvel)
set(CPACK_PACKAGE_CONTACT "${MTV_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own synopsis (below); a package
# summary would be put in front of all three.
set(_mtv_synopsis "photo collage maker")
# Lines of at most 80 characters: the package tools show them as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Montavigo gathers pictures, and frames of videos, into a picture library"
    "and makes collages of them at print resolution, from postcard size to A1."
    ""
    "A shape collage scatters the photos over a shape: a heart, a star, a"
    "letter, a symbol or a drawing of your own. An artwork collage re-renders"
    "a page designed with backgrounds, frames, artwork and photos, each on a"
    "layer of its own. Photos get frames, soft shadows and colour effects;"
    "collages are saved as JPEG, PNG, BMP or TIFF, or printed."
    ""
    "The command montavigo-cli makes the same collages in batch, straight from"
    "a folder of photos.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MTV_WEB_ADDRESS}")

# One package per install component (cmake/Install.cmake): the programs, their
# architecture-independent data, video support, which alone pulls FFmpeg, and
# the face search, which alone pulls OpenCV's object detection (with BLAS and
# LAPACK) and its cascades.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data video faces)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME montavigo)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${_mtv_synopsis}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the platform plugins
# (offscreen for montavigo-cli), the TIFF and WebP readers, the symbol font the
# system shapes are drawn from (it has every glyph they use).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS
    "montavigo-data (= ${PROJECT_VERSION}), qt6-qpa-plugins, qt6-image-formats-plugins, fonts-symbola, fonts-dejavu-core")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS
    "montavigo-video (= ${PROJECT_VERSION}), montavigo-faces (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME montavigo-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
string(JOIN "\n" CPACK_DEBIAN_DATA_DESCRIPTION
    "photo collage maker - data"
    "The help pages, language files and gallery content (backgrounds, frames,"
    "artwork and shapes) of Montavigo, the same on every architecture.")

set(CPACK_DEBIAN_VIDEO_PACKAGE_NAME montavigo-video)
set(CPACK_DEBIAN_VIDEO_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_VIDEO_PACKAGE_DEPENDS "montavigo (= ${PROJECT_VERSION})")
string(JOIN "\n" CPACK_DEBIAN_VIDEO_DESCRIPTION
    "photo collage maker - video support"
    "Lets Montavigo take frames of videos into its picture library and make"
    "collages of a video's frames. Decodes with the FFmpeg libraries.")

set(CPACK_DEBIAN_FACES_PACKAGE_NAME montavigo-faces)
set(CPACK_DEBIAN_FACES_PACKAGE_SHLIBDEPS ON)
# The cascades are read at run time: dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_FACES_PACKAGE_DEPENDS "montavigo (= ${PROJECT_VERSION}), opencv-data")
string(JOIN "\n" CPACK_DEBIAN_FACES_DESCRIPTION
    "photo collage maker - face search"
    "Lets Montavigo find the faces in library photos, so that a shape collage"
    "keeps them visible. Uses OpenCV's object detection and the face cascades"
    "of opencv-data.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
