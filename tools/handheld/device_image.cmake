# Lays out the default device in IMAGE: the object store's files under store/ (device paths
# as folders) and the registry seed beside it. Run by the build as
#   cmake -DIMAGE=... -DSOURCE=<repo>/image -DARTWORK=... -DMODULES=... -P device_image.cmake
# Missing optional modules (the control-panel applet) are left out.
file(REMOVE_RECURSE ${IMAGE}.partial)
set(store ${IMAGE}.partial/store)
set(app "${store}/Program Files/Wanderpad")

file(MAKE_DIRECTORY "${app}/Help" "${app}/Images" "${store}/Windows")
file(COPY_FILE ${MODULES}/TarnbitTray.exe "${app}/TarnbitTray.exe")
# "help\help.html" and "Help\logomark.gif" name one folder on the device, whose paths ignore case.
file(COPY_FILE ${SOURCE}/Help/help.html "${app}/Help/help.html")
file(COPY_FILE ${ARTWORK}/logomark.gif "${app}/Help/logomark.gif")
foreach(picture about imgBrowseApplets imgBrowseShortcuts)
  file(COPY_FILE ${ARTWORK}/${picture}.jpg "${app}/Images/${picture}.jpg")
endforeach()
if(EXISTS ${MODULES}/TarnbitCPL.cpl)
  file(COPY_FILE ${MODULES}/TarnbitCPL.cpl "${store}/Windows/TarnbitCPL.cpl")
endif()
# Further applet libraries of \Windows, as the pickers find them on a device: built module
# → device name (a name in upper case, one with the suffix twice and the library that name
# leads to, one with a nameless applet, one with two applets of one name, one that refuses
# to start).
foreach(pair goodcpl:Sounds.CPL goodcpl:a.cpl gapcpl:a.cpl.cpl gapcpl:gapcpl.cpl
        twincpl:twincpl.cpl initfails:initfails.cpl)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 module)
  list(GET pair 1 name)
  if(EXISTS ${MODULES}/${module}.cpl)
    file(COPY_FILE ${MODULES}/${module}.cpl "${store}/Windows/${name}")
  endif()
endforeach()
# Folders and files to browse: everything under image/store goes to the store as it is.
if(EXISTS ${SOURCE}/store)
  file(COPY ${SOURCE}/store/ DESTINATION ${store})
endif()
file(COPY_FILE ${SOURCE}/registry.reg ${IMAGE}.partial/registry.reg)

# Swapped in whole, so a runner never boots from half an image.
file(REMOVE_RECURSE ${IMAGE})
file(RENAME ${IMAGE}.partial ${IMAGE})
