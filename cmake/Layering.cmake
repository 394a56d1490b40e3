# Which src/ folders each folder may include, written once. The core layers
# run base ← disc ← encode ← device ← driver ← audio ← layout ← burn ← import
# ← player ← app, each seeing every folder to its left; the two front ends sit
# on top. vdrive (the virtual MMC drive) is an independent judge of what the
# drivers send and uses base only; among the front ends only the command line
# manages virtual drives. qtaudio is the sound output through Qt Multimedia:
# the player's wave-out interface for both front ends, the only Qt outside ui.
set(SONATRIX_LAYERS base disc encode device driver audio layout burn import player app)
set(SONATRIX_ALLOWED_vdrive base)
set(SONATRIX_ALLOWED_qtaudio base player)
set(below "")
foreach(layer ${SONATRIX_LAYERS})
  set(SONATRIX_ALLOWED_${layer} ${below})
  list(APPEND below ${layer})
endforeach()
set(SONATRIX_ALLOWED_ui ${SONATRIX_LAYERS} qtaudio)
set(SONATRIX_ALLOWED_cli ${SONATRIX_LAYERS} vdrive qtaudio)
set(SONATRIX_FOLDERS ${SONATRIX_LAYERS} vdrive qtaudio ui cli)
