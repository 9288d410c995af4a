# The floors of the window areas, lowest first. A file of an area may include the headers of its
# own area and of the areas on lower floors, never of an area on its own floor or above: an area
# that needs something from above asks for it through a signal, and the shell, on the top floor,
# connects it. Each area is one library whose include path holds its own folder and the folders
# below, and check_floors.cmake reads every include of src/ui against this table.
#
#   0  base      the shared objects of the windows (services, prompts, text editing, key repeat,
#                the keyboard feedback of the transport buttons)
#      controls  the reusable controls (buttons, locks, slider, icons, appearance, design scaling,
#                digits of equal width, the empty state, the settings panel)
#   1  trim, settings, player, inspector, remote   the window areas, unaware of each other
#   2  workspace the project window's columns; it holds the player area and takes the inspector
#   3  shell     the windows, menus, prompts and key monitor; it makes and connects everything
set(QUORVEL_UI_FLOOR_0 base controls)
set(QUORVEL_UI_FLOOR_1 trim settings player inspector remote)
set(QUORVEL_UI_FLOOR_2 workspace)
set(QUORVEL_UI_FLOOR_3 shell)
set(QUORVEL_UI_FLOOR_COUNT 4)

# QUORVEL_UI_AREAS (every area, lowest floor first) and QUORVEL_UI_AREA_FLOOR_<area>.
set(QUORVEL_UI_AREAS)
math(EXPR top "${QUORVEL_UI_FLOOR_COUNT} - 1")
foreach(floor RANGE ${top})
  foreach(area IN LISTS QUORVEL_UI_FLOOR_${floor})
    list(APPEND QUORVEL_UI_AREAS ${area})
    set(QUORVEL_UI_AREA_FLOOR_${area} ${floor})
  endforeach()
endforeach()
unset(top)
