# One cantilever plate whose thickness is the "Designer" global T.
assembly cantilever_designer
global T = 16
part cantilever_designer.part
component cantilever cantilever at=(0, 0, 0)
