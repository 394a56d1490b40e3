# Which src/ folders each folder may include, written once. The core layers
# run base ← disc ← encode ← device ← driver ← audio ← layout ← burn ← import
# ← player ← app, each seeing every folder to its left; the two front ends sit
# on top. vdrive (the virtual MMC drive) is an independent judge of what the
# drivers send and uses base only; among the front ends only the command line
# manages virtual drives.
set(SONATRIX_LAYERS base disc encode device driver audio layout burn import player app)
set(SONATRIX_ALLOWED_vdrive base)
set(below "")
foreach(layer ${SONATRIX_LAYERS})
  set(SONATRIX_ALLOWED_${layer} ${below})
  list(APPEND below ${layer})
endforeach()
set(SONATRIX_ALLOWED_ui ${SONATRIX_LAYERS})
set(SONATRIX_ALLOWED_cli ${SONATRIX_LAYERS} vdrive)
set(SONATRIX_FOLDERS ${SONATRIX_LAYERS} vdrive ui cli)
