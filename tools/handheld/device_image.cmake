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
file(COPY_FILE ${SOURCE}/registry.reg ${IMAGE}.partial/registry.reg)

# Swapped in whole, so a runner never boots from half an image.
file(REMOVE_RECURSE ${IMAGE})
file(RENAME ${IMAGE}.partial ${IMAGE})
