-- Run by ardour_session.sh: records a tone from the dummy backend's generator,
-- bounces it through the plug-in, sets a parameter, saves, drops the bank the
-- plug-in started from, reloads, bounces again and saves a second snapshot.
local work = os.getenv ("VLX_WORK")
local dir = work .. "/session"

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Wave 1K, 1/3 Oct")
assert (create_session (dir, "vlx", 48000), "no session")

local track = Session:new_audio_track (1, 2, nil, 1, "tone", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (2000000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
local function firstRegion (t)
	for r in t:playlist ():region_list ():iter () do return r end
	error ("no region on " .. t:name ())
end
local take = firstRegion (track)
print ("recorded " .. take:source (0):to_filesource ():path ())

local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Vorlance", ARDOUR.PluginType.LXVST, "")
if plugin:isnil () then
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do print ("known plug-in", p.name, p.type, p.path) end
	error ("Vorlance not found")
end
track:add_processor_by_index (plugin, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (plugin, 18, 0.75)
print ("param_set " .. ARDOUR.LuaAPI.get_processor_param (plugin, 18))

local function bounce (t, name)
	local r = firstRegion (t)
	local b = t:bounce_range (r:position ():samples (), (r:position () + r:length ()):samples (),
	                          ARDOUR.InterThreadInfo (), t:main_outs (), false, name)
	return b:source (0):to_filesource ():path ()
end
print ("bounced " .. bounce (track, "first"))
Session:save_state ("", false, false, false)
close_session ()
-- New instances now start empty: only the session can give the chain back.
assert (os.remove (os.getenv ("VLX_BANK")), "bank not removed")

assert (load_session (dir, "vlx"), "session did not load")
local again = Session:route_by_name ("tone"):to_track ()
local reloaded = again:nth_plugin (0)
assert (not reloaded:isnil (), "plug-in missing after reload")
print ("param_reloaded " .. ARDOUR.LuaAPI.get_processor_param (reloaded, 18))
print ("rebounced " .. bounce (again, "second"))
Session:save_state ("reloaded", false, false, false)
close_session ()
