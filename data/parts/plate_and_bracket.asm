# Two parts: the bracket standing on the plate, whose thickness is Lift.
assembly plate_and_bracket
global Lift = 10
part plate_lift.part
part bracket.part
component base plate at=(0, 0, 0)
component arm bracket at=(20, 30, Lift)
