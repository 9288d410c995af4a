target_sources(quorvel_ui PRIVATE controls/IconCatalogue.cpp)
target_sources(quorvel_ui PRIVATE controls/ApplicationPalette.cpp)
