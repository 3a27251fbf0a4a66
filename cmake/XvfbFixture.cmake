# One Xvfb for all GUI tests, started once per CTest run as the fixture
# "xvfb" and stopped at its end. Tests that need the display find its name
# in the file FENROW_XVFB_DISPLAY_FILE (see FENROW_XVFB_TEST_PROPERTIES).
# Every folder that includes this gets the variables; the fixture's tests are
# added by the first one only.
set(FENROW_XVFB_STATE_DIR "${PROJECT_BINARY_DIR}/xvfb")
set(FENROW_XVFB_DISPLAY_FILE "${FENROW_XVFB_STATE_DIR}/display")

get_property(fenrow_xvfb_fixture_added GLOBAL PROPERTY FENROW_XVFB_FIXTURE_ADDED)
if(NOT fenrow_xvfb_fixture_added)
  set_property(GLOBAL PROPERTY FENROW_XVFB_FIXTURE_ADDED TRUE)
  add_test(NAME xvfb_start
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/xvfb-fixture.sh" start "${FENROW_XVFB_STATE_DIR}")
  add_test(NAME xvfb_stop
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/xvfb-fixture.sh" stop "${FENROW_XVFB_STATE_DIR}")
  set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb LABELS gui TIMEOUT 30)
  set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb LABELS gui TIMEOUT 30)
endif()

# Properties for a test on the shared display. Real input (XTest) moves the
# one pointer and keyboard focus of that server, so such tests never run at
# the same time as each other.
set(FENROW_XVFB_TEST_PROPERTIES
  FIXTURES_REQUIRED xvfb
  RESOURCE_LOCK xdisplay
  ENVIRONMENT "FENROW_XVFB_DISPLAY_FILE=${FENROW_XVFB_DISPLAY_FILE}")
