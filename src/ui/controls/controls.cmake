target_sources(quorvel_ui PRIVATE
  controls/Appearance.cpp
  controls/BrandLogoView.cpp
  controls/DesignScale.cpp
  controls/DesignScaledContainer.cpp
  controls/DesignScaledWidget.cpp
)
