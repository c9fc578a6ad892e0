# The layers of the code, read from the bottom up, and which may include which (docs/layers.md says
# why). A file belongs to the first unit whose FILES pattern (a regex on its path from the source
# root) matches it; it may include headers of the units its MAY_INCLUDE names. A window file that
# lives in a model folder (a Task List window in tasks/, a text viewer in text/) is listed in the
# windows unit, which comes before the model. programs/, tests/ and bench/ sit on top of everything
# and are not checked.

# The folders whose files are checked.
set(LAYER_FOLDERS platform shell items store protocol bookdesign viewers documents itemviewers browsers
                  text tasks messaging query testharness localservice)

# platform/: our stand-ins for what the original ran on, each part using only those listed before it.
orvane_layer(platform_core    FILES "^platform/core/"    MAY_INCLUDE platform_core)
orvane_layer(platform_ui      FILES "^platform/ui/"      MAY_INCLUDE platform_core platform_ui)
orvane_layer(platform_frame   FILES "^platform/frame/"   MAY_INCLUDE platform_core platform_ui platform_frame)
orvane_layer(platform_comm    FILES "^platform/comm/"
             MAY_INCLUDE platform_core platform_ui platform_frame platform_comm)
orvane_layer(platform_index   FILES "^platform/index/"
             MAY_INCLUDE platform_core platform_ui platform_frame platform_comm platform_index)
orvane_layer(platform_bdlc    FILES "^platform/bdlc/"
             MAY_INCLUDE platform_core platform_ui platform_frame platform_comm platform_index platform_bdlc)
orvane_layer(platform_modules FILES "^platform/"
             MAY_INCLUDE platform_core platform_ui platform_frame platform_comm platform_index platform_bdlc
                         platform_modules)
set(platform_all platform_core platform_ui platform_frame platform_comm platform_index platform_bdlc
                 platform_modules)

# The windows: the application shell, the viewers and browsers, the test harness, and the window
# files of the model's folders.
orvane_layer(windows
             FILES "^(shell|viewers|itemviewers|browsers|testharness)/"
                   "^tasks/(todo_doc|task_status_obj|toolbar_task_status_obj)\\."
                   "^messaging/(library_commands|entry_inspector)\\."
                   "^query/(search_dialog|term_row|subquery_dialog|check_box_dialog|list_helpers|editor_parse_override|editor_sort_override|query_manager_tool|attribute_manager_tool)\\."
                   "^text/(plain_text_|styled_text_viewer\\.|text_aggregate_viewer\\.|text_init\\.|style_commands\\.|named_style_commands\\.|text_panorama\\.|text_painting\\.|text_layout\\.|select_text\\.)"
             MAY_INCLUDE ${platform_all} model windows)

# The model: the object store, items, the service protocol, documents and their elements, book
# designs, the text engine's runs and stylings, and the work on them (tasks, messaging, query).
orvane_layer(model
             FILES "^(store|items|protocol|documents|bookdesign|text|tasks|messaging|query)/"
             MAY_INCLUDE ${platform_all} model)

# The local service: a program of its own over the client's model.
orvane_layer(localservice FILES "^localservice/" MAY_INCLUDE ${platform_all} model localservice)

# The programs, tests and benchmarks: nothing below may include them.
orvane_layer(top FILES "^(programs|tests|bench|resources)/" MAY_INCLUDE)
