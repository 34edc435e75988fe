-- The analogue clock and the month calendar of the six-panel twin. The clock:
-- a face with hour marks and three hands, drawn with cairo at every update.
require 'cairo'
pcall(require, 'cairo_xlib')

function conky_clock()
  if conky_window == nil then return end
  local surface = cairo_xlib_surface_create(conky_window.display, conky_window.drawable, conky_window.visual,
                                            conky_window.width, conky_window.height)
  local cr = cairo_create(surface)
  local cx, cy, r = 130, 127, 95
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85)
  cairo_set_line_width(cr, 3)
  cairo_arc(cr, cx, cy, r, 0, 2 * math.pi)
  cairo_stroke(cr)
  for i = 0, 11 do
    local a = i * math.pi / 6
    cairo_move_to(cr, cx + math.sin(a) * (r - 10), cy - math.cos(a) * (r - 10))
    cairo_line_to(cr, cx + math.sin(a) * r, cy - math.cos(a) * r)
  end
  cairo_stroke(cr)
  local t = os.date('*t')
  local hands = {{(t.hour % 12 + t.min / 60) / 12, r * 0.5, 5}, {(t.min + t.sec / 60) / 60, r * 0.75, 3},
                 {t.sec / 60, r * 0.9, 1}}
  for _, h in ipairs(hands) do
    local a = h[1] * 2 * math.pi
    cairo_set_line_width(cr, h[3])
    cairo_move_to(cr, cx, cy)
    cairo_line_to(cr, cx + math.sin(a) * h[2], cy - math.cos(a) * h[2])
    cairo_stroke(cr)
  end
  cairo_destroy(cr)
  cairo_surface_destroy(surface)
end

-- The month calendar: the weekday row and the weeks of this month, today in
-- brackets; made again when the day changes, as the calendar panel draws it.
local month_day, month_text
function conky_month()
  local t = os.date('*t')
  local day = os.date('%Y-%m-%d')
  if day == month_day then return month_text end
  local first = os.date('*t', os.time({year = t.year, month = t.month, day = 1}))
  local days = os.date('*t', os.time({year = t.year, month = t.month + 1, day = 0})).day
  local lines = {os.date('%B %Y'), 'Su  Mo  Tu  We  Th  Fr  Sa'}
  local line = string.rep('    ', first.wday - 1)
  for d = 1, days do
    line = line .. (d == t.day and string.format('[%2d]', d) or string.format(' %2d ', d))
    if (first.wday - 1 + d) % 7 == 0 or d == days then
      lines[#lines + 1] = line
      line = ''
    end
  end
  month_day, month_text = day, table.concat(lines, '\n${goto 260}')
  return month_text
end
