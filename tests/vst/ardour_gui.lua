-- Run by ardour_gui.sh: a session with one track through the plug-in, saved
-- for Ardour's GUI to open.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (os.getenv ("VLX_WORK") .. "/session", "vlx", 48000), "no session")
local track = Session:new_audio_track (1, 2, nil, 1, "tone", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Vorlance", ARDOUR.PluginType.LXVST, "")
assert (not plugin:isnil (), "Vorlance not found")
track:add_processor_by_index (plugin, 0, nil, true)
Session:save_state ("", false, false, false)
close_session ()
