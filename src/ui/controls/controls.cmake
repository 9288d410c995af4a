target_sources(quorvel_ui PRIVATE
  controls/BrandLogoView.cpp
)
