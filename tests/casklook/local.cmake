# The program tests start the built casklook; it is built before them, so the
# test program alone is enough to run them.
add_dependencies(${target} casklook)
