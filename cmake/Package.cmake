# The Debian package (cpack -G DEB; scripts/package.sh makes it): what
# `cmake --install` lays out, under /usr, with the dependencies that
# dpkg-shlibdeps finds in the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BZ_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the binaries name: Qt finds the X11 platform plugin
# at run time, the window's texts are Chinese, and feh sets the wallpaper
# where no desktop of its own does.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "feh")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser for the Quorvella picture catalogue")
# The summary above is the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop program that browses the Quorvella picture catalogue by category,
purity and sort order at the screen's resolution, shows the results as
thumbnails, downloads full-size pictures and makes one the desktop
wallpaper through the desktop's own tools.")
include(CPack)
