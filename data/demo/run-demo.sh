#!/usr/bin/env bash
# The demo: runs the host on a script that makes, saves and reopens a drawing and lists it.
set -euo pipefail
build="$(cd "${1:-build/release}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(mktemp -d "${TMPDIR:-/tmp}/kestrum-demo-XXXXXX")"
if [ ! -x "$build/bin/cadhost" ]; then
  echo "The host program is not built yet ($build/bin/cadhost)." >&2
  exit 1
fi
cd "$out"
"$build/bin/cadhost" --script "$here/demo.scr"
# Results: the three shipped results pairs imported through the Explorer's "Open File..." under a
# simulation model, and their pictures saved.
sed -e "s|@BUILD@|$build|g" -e "s|@DATA@|$here/../results|g" "$here/results.scr" > results.scr
"$build/bin/cadhost" --script results.scr
# Solving: the sample plate made a simulation model, meshed, held and loaded through the add-in's
# dialogs, solved, its job opened from the Explorer, its summary and picture written.
sed -e "s|@BUILD@|$build|g" "$here/solve_plate.scr" > solve_plate.scr
"$build/bin/cadhost" --script solve_plate.scr
# The guided stress example: the plate walked through the stress guide's steps, each step's
# wizard answered, and solved.
sed -e "s|@BUILD@|$build|g" "$here/guided_stress.scr" > guided_stress.scr
"$build/bin/cadhost" --script guided_stress.scr
# The guided heat example: a new material in a scratch copy of the shipped library.
cp "$here/../zq_fea.mat" guided-heat.mat
sed -e "s|@BUILD@|$build|g" "$here/guided_heat.scr" > guided_heat.scr
"$build/bin/cadhost" --script guided_heat.scr
# The plate held at its end and by a pin in its hole: each restraint's reaction in the summary,
# the reactions' colours and arrows in the results window.
sed -e "s|@BUILD@|$build|g" "$here/plate_reactions.scr" > plate_reactions.scr
"$build/bin/cadhost" --script plate_reactions.scr
# The same plate held by rollers and solved h-adaptively: the mesh refined where the estimated
# stress error is largest, the last pass's results kept.
sed -e "s|@BUILD@|$build|g" "$here/solve_plate_adaptive.scr" > solve_plate_adaptive.scr
"$build/bin/cadhost" --script solve_plate_adaptive.scr
# The plate spun as an arm about an axis the UCS gives, clamped at its left end: the clamp's reaction
# in the summary, next to the fling its script states at its top.
sed -e "s|@BUILD@|$build|g" "$here/spin_arm.scr" > spin_arm.scr
"$build/bin/cadhost" --script spin_arm.scr
# The guide's Analyze step alone on a plate set up through the add-in's sheets: the analyze
# wizard's material, solid, element size and start, then the results picture.
sed -e "s|@BUILD@|$build|g" "$here/guided_analyze.scr" > guided_analyze.scr
"$build/bin/cadhost" --script guided_analyze.scr
# The design doctor: the coarse plate held by rollers fails its meshing-error test; Refine and a new solve
# until it passes; the refined mesh stays the drawing's after SAVEAS and OPEN.
sed -e "s|@BUILD@|$build|g" "$here/doctor_refine.scr" > doctor_refine.scr
"$build/bin/cadhost" --script doctor_refine.scr
# The design doctor on the plate loaded past its yield: the yield and factor-of-safety tests fail; a
# higher yield entered on the doctor's page passes both, and U gives the material its yield back; a run
# without an edit keeps S275's rows through SAVEAS/OPEN, an edited yield is in every row after it.
sed -e "s|@BUILD@|$build|g" "$here/doctor_yield.scr" > doctor_yield.scr
"$build/bin/cadhost" --script doctor_yield.scr
# Shape optimisation of the plate whose width and hole follow the "Designer" globals Width and HoleD:
# least mass with the von Mises stress at the hole below 100 MPa, run for real; how the run ended, its
# history and sensitivity as graph pictures and as text, and the final cycle written to the part and undone.
sed -e "s|@BUILD@|$build|g" "$here/opt_shape.scr" > opt_shape.scr
"$build/bin/cadhost" --script opt_shape.scr
# Concept optimisation of the plate through the Concept wizard: the run solved, how it ended, and its
# conceptual design written as a VRML scene.
sed -e "s|@BUILD@|$build|g" "$here/opt_concept.scr" > opt_concept.scr
"$build/bin/cadhost" --script opt_concept.scr
# The sample assembly: the bracket tied to the plate by a mating relation, each body meshed as the
# Add Mesh sheet opens, the plate clamped and the bracket pushed, solved and its results summarised.
sed -e "s|@BUILD@|$build|g" "$here/assembly.scr" > assembly.scr
"$build/bin/cadhost" --script assembly.scr
# One study of each kind on the sample column, each answer next to the closed form its script
# states at its top: static, vibration, buckling and heat transfer.
for study in static vibration buckling heat; do
  sed -e "s|@BUILD@|$build|g" "$here/study_$study.scr" > "study_$study.scr"
  "$build/bin/cadhost" --script "study_$study.scr"
done
# A shell: the column's side face meshed with shells 10 mm thick, clamped along an edge, its first
# two frequencies next to the closed forms its script states at its top.
sed -e "s|@BUILD@|$build|g" "$here/study_shell.scr" > study_shell.scr
"$build/bin/cadhost" --script study_shell.scr
echo "Demo outputs are in $out"
