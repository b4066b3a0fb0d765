# Where `cmake --install` (and so the package) puts the program, under any
# prefix: GNUInstallDirs' folders, with the HTTP library in a private
# library folder of the program's own. The program finds that library
# through its RPATH, and tells from the library's presence there that it
# is an installed copy; both take the folder's path from the program's
# folder, so any prefix holds.
include(GNUInstallDirs)

# The package's name, which also names the private library and
# documentation folders.
set(BZ_PACKAGE_NAME bz-wallpaper)
set(BZ_PACKAGE_MAINTAINER "The bz_wallpaper developers <developers@bz-wallpaper.invalid>"
  CACHE STRING "The Debian package's maintainer, as Name <address>")
# The desktop entry's, the icon's and the AppStream component's id.
set(BZ_APP_ID com.quorvella.wallpaper)

set(BZ_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/${BZ_PACKAGE_NAME})
set(BZ_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${BZ_PACKAGE_NAME})
file(RELATIVE_PATH BZ_PRIVATE_LIBDIR_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/${BZ_PACKAGE_NAME})
# The HTTP library's path from the program's folder, once installed.
set(BZ_INSTALLED_LIBRARY "${BZ_PRIVATE_LIBDIR_FROM_PROGRAM}/$<TARGET_FILE_NAME:bz_winhttp>")
