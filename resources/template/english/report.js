// Quorvane report: draws the tables and charts of the detail pages, and the notes of the
// summary page, from report-data.js. The pages name what they show by data-table,
// data-chart and data-note attributes; every text from a log goes into the page as text,
// never as markup. Nothing is loaded from elsewhere.
(function () {
  "use strict";

  var data = window.QuorvaneData;
  var SVG = "http://www.w3.org/2000/svg";
  var ROWS_SHOWN = 15;
  // The rows of a rows file drawn at a time: a browser takes about a minute to lay out a
  // table of 200,000 rows.
  var ROWS_AT_ONCE = 5000;
  var KEY_LENGTH = 160;

  // ---- Formatting ----

  function count(n) {
    if (n === null || n === undefined) return "\u2013";
    return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  }

  // Bytes, KB, MB or GB with two decimals cut, as on the Summary page.
  function bytes(n) {
    if (n < 1024) return n + " Bytes";
    var units = [" KB", " MB", " GB"];
    var unit = 0;
    var value = n / 1024;
    while (value >= 1024 && unit < units.length - 1) {
      value /= 1024;
      unit++;
    }
    return (Math.floor(value * 100) / 100).toFixed(2) + units[unit];
  }

  // Microseconds as milliseconds with three decimals, as on the Summary page.
  function milliseconds(n) {
    var whole = Math.max(n, 0);
    var fraction = String(whole % 1000);
    return count(Math.floor(whole / 1000)) + "." + "000".slice(fraction.length) + fraction + " ms";
  }

  function percent(part, whole) {
    if (!whole) return "";
    var share = (100 * part) / whole;
    if (share > 0 && share < 0.1) return "<0.1%";
    return share.toFixed(1) + "%";
  }

  var MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
  var WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

  // Day numbers count days since 30 December 1899, a Saturday; the data gives each day's
  // date as "YYYY-MM-DD".
  function isoDate(day) {
    return new Date(Date.UTC(1899, 11, 30) + day * 86400000).toISOString().slice(0, 10);
  }
  function weekdayDate(day, iso) {
    return WEEKDAYS[(((day + 6) % 7) + 7) % 7] + " " + iso;
  }
  function shortDate(iso) {
    return Number(iso.slice(8, 10)) + " " + MONTHS[Number(iso.slice(5, 7)) - 1];
  }
  function hourSpan(hour) {
    var h = (hour < 10 ? "0" : "") + hour;
    return h + ":00\u2013" + h + ":59";
  }

  // A log text shortened for the table; the whole text stays in the tooltip.
  function shortText(text) {
    var points = Array.from(text);
    return points.length > KEY_LENGTH ? points.slice(0, KEY_LENGTH).join("") + "\u2026" : text;
  }

  var STATUS_TEXTS = {
    100: "Continue", 101: "Switching protocols", 200: "OK", 201: "Created", 202: "Accepted",
    203: "Non-authoritative information", 204: "No content", 206: "Partial content",
    300: "Multiple choices", 301: "Moved permanently", 302: "Found", 303: "See other",
    304: "Not modified", 307: "Temporary redirect", 308: "Permanent redirect",
    400: "Bad request", 401: "Unauthorized", 403: "Forbidden", 404: "Not found",
    405: "Method not allowed", 406: "Not acceptable", 408: "Request timeout", 409: "Conflict",
    410: "Gone", 411: "Length required", 412: "Precondition failed", 413: "Content too large",
    414: "URI too long", 415: "Unsupported media type", 416: "Range not satisfiable",
    429: "Too many requests", 500: "Internal server error", 501: "Not implemented",
    502: "Bad gateway", 503: "Service unavailable", 504: "Gateway timeout"
  };

  var STATUS_CLASSES = [
    { name: "1xx informational", color: "#8a96a5" },
    { name: "2xx success", color: "#2f8f5b" },
    { name: "3xx redirection", color: "#2457c5" },
    { name: "4xx client error", color: "#d08419" },
    { name: "5xx server error", color: "#b4451f" },
    { name: "other", color: "#b9c2cd" }
  ];
  function statusClass(code) {
    return /^[1-5][0-9][0-9]$/.test(code) ? Number(code[0]) - 1 : 5;
  }

  // ---- Small DOM helpers ----

  function element(name, className, text) {
    var node = document.createElement(name);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function svgElement(name, attributes, text) {
    var node = document.createElementNS(SVG, name);
    for (var key in attributes) node.setAttribute(key, attributes[key]);
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function message(container, text) {
    container.replaceChildren(element("p", "view-note", text));
  }

  // ---- What the tables show ----

  function results() {
    return data.results;
  }
  function sumHits(rows) {
    return rows.reduce(function (total, row) { return total + row.hits; }, 0);
  }

  function hitsColumn(label, base) {
    return { field: "hits", kind: "count", label: label, base: base };
  }
  function pageViewsColumn() {
    return { field: "pageViews", kind: "count", label: "Page views", base: function () { return results().TotalPageViews; } };
  }
  function bytesColumn() {
    return { field: "bytes", kind: "bytes", label: "Data", base: function () { return results().TotalBytes; } };
  }
  function visitsColumn() {
    // Past the memory budget a day's visits come with their bound ("visitsError").
    return { field: "visits", kind: "count", label: "Visits", errorField: "visitsError", base: function () { return results().TotalVisits; } };
  }
  function allHits() {
    return results().TotalHits;
  }
  // A table of the data keyed by a text: by default a text from the log, shown as written;
  // "name" for the project's own names. Its rows are its top entries, or every entry it kept
  // once they are loaded (`whole`, from its rows file).
  function keyed(name, keyLabel, noun, columns, keyKind) {
    return {
      name: name,
      rows: function (whole) { return whole || data.details[name].top; },
      distinct: function () { return data.details[name].distinct; },
      estimate: function () { return data.details[name].estimate; },
      noun: noun,
      columns: [{ field: "key", kind: keyKind || "logText", label: keyLabel }].concat(columns),
      sort: "hits"
    };
  }

  // A table of periods of time (days, days of the week, months) in their order: each one's
  // traffic and the visits that began in it.
  function periods(rows, noun, periodColumn, shown) {
    return {
      rows: rows,
      noun: noun,
      columns: [periodColumn, hitsColumn("Hits", allHits), pageViewsColumn(), bytesColumn(), visitsColumn()],
      sort: periodColumn.field,
      ascending: true,
      shown: shown
    };
  }

  var TABLES = {
    days: periods(function () { return data.details.days; }, "days with hits",
      { field: "day", kind: "day", label: "Date" }),
    hours: {
      rows: function () {
        return data.details.hours.map(function (hits, hour) { return { hour: hour, hits: hits }; });
      },
      noun: "hours of the day",
      columns: [{ field: "hour", kind: "hour", label: "Hour" }, hitsColumn("Hits", allHits)],
      sort: "hour",
      ascending: true,
      shown: 24
    },
    weekdays: periods(function () {
      return data.details.weekdays.map(function (entry, index) { return Object.assign({ index: index }, entry); });
    }, "days of the week", { field: "index", kind: "weekday", label: "Day of the week" }, 7),
    months: periods(function () { return data.details.months; }, "months with hits",
      { field: "month", kind: "name", label: "Month" }),
    pages: keyed("pages", "Page", "pages", [
      hitsColumn("Page views", function () { return results().TotalPageViews; }),
      bytesColumn()
    ]),
    downloads: keyed("downloads", "File", "files", [
      hitsColumn("Downloads", function () { return results().TotalDownloads; }),
      bytesColumn()
    ]),
    images: keyed("images", "Image", "images", [
      hitsColumn("Hits", function () { return results().TotalImages; }),
      bytesColumn()
    ]),
    otherPaths: keyed("otherPaths", "Request", "requested paths", [hitsColumn("Hits", allHits), bytesColumn()]),
    statuses: (function () {
      var table = keyed("statuses", "Status", "status codes", [hitsColumn("Hits", allHits), bytesColumn()]);
      table.columns.splice(1, 0, { field: "meaning", kind: "name", label: "Meaning" });
      var rows = table.rows;
      table.rows = function (whole) {
        return rows(whole).map(function (row) {
          var known = Object.prototype.hasOwnProperty.call(STATUS_TEXTS, row.key);
          return Object.assign({ meaning: known ? STATUS_TEXTS[row.key] : "" }, row);
        });
      };
      return table;
    })(),
    notFound: keyed("notFound", "Path", "paths not found", [
      hitsColumn("Failed requests", function () { return results().FailedRequests; })
    ]),
    hosts: keyed("hosts", "Host", "hosts", [
      hitsColumn("Hits", allHits),
      pageViewsColumn(),
      bytesColumn(),
      visitsColumn()
    ]),
    virtualHosts: keyed("virtualHosts", "Virtual host", "virtual hosts", [
      hitsColumn("Hits", allHits),
      bytesColumn()
    ]),
    referrers: keyed("referrers", "Referrer", "referrers", [hitsColumn("Hits", allHits)]),
    agents: keyed("agents", "User agent", "user agents", [hitsColumn("Hits", allHits)]),
    robots: keyed("robots", "Robot", "robots", [hitsColumn("Hits", allHits)], "name"),
    countries: keyed("countries", "Country", "countries", [
      hitsColumn("Hits", allHits),
      pageViewsColumn(),
      bytesColumn()
    ], "name"),
    continents: keyed("continents", "Continent", "continents", [
      hitsColumn("Hits", allHits),
      pageViewsColumn(),
      bytesColumn()
    ], "name"),
    methods: keyed("methods", "Method", "methods", [hitsColumn("Hits", allHits), pageViewsColumn(), bytesColumn()]),
    protocols: keyed("protocols", "Protocol", "protocols", [hitsColumn("Hits", allHits), pageViewsColumn(), bytesColumn()]),
    pageMethods: keyed("pageMethods", "Method and page", "pages by method", [
      hitsColumn("Page views", function () { return results().TotalPageViews; }),
      bytesColumn()
    ]),
    users: keyed("users", "User", "users", [hitsColumn("Hits", allHits), pageViewsColumn(), bytesColumn()]),
    browserVersions: keyed("browserVersions", "Browser and version", "browser versions", [hitsColumn("Hits", allHits)], "name"),
    systemVersions: keyed("systemVersions", "System and version", "system versions", [hitsColumn("Hits", allHits)], "name"),
    // The visits that entered or left by each page: its "hits".
    entryPages: keyed("entryPages", "Entry page", "entry pages", [
      hitsColumn("Visits", function () { return results().TotalVisits; })
    ]),
    exitPages: keyed("exitPages", "Exit page", "exit pages", [
      hitsColumn("Visits", function () { return results().TotalVisits; })
    ]),
    referringSites: keyed("referringSites", "Referring site", "referring sites", [hitsColumn("Hits", allHits)]),
    searchPhrases: keyed("searchPhrases", "Search phrase", "search phrases", [hitsColumn("Hits", allHits)]),
    searchEngines: keyed("searchEngines", "Search engine", "search engines", [hitsColumn("Hits", allHits)], "name"),
    // Of the pages whose lines tell the server's response time.
    pageTimes: keyed("pageTimes", "Page", "pages with a response time", [
      hitsColumn("Hits with a time", function () { return results().TimedHits; }),
      { field: "totalMicroseconds", kind: "microseconds", label: "Total time" },
      { field: "avgMicroseconds", kind: "microseconds", label: "Mean time" },
      { field: "maxMicroseconds", kind: "microseconds", label: "Longest time" }
    ])
  };

  // ---- Tables ----

  function cellText(column, row) {
    var value = row[column.field];
    switch (column.kind) {
      case "count":
        return column.errorField && row[column.errorField] !== undefined
          ? count(value) + " \u00b1" + count(row[column.errorField])
          : count(value);
      case "bytes": return bytes(value);
      case "microseconds": return milliseconds(value);
      case "day": return weekdayDate(value, row.date);
      case "hour": return hourSpan(value);
      case "weekday": return row.weekday;
      default: return value;
    }
  }

  function numeric(column) {
    return column.kind === "count" || column.kind === "bytes" || column.kind === "microseconds";
  }

  function compare(column, ascending) {
    var text = !numeric(column) && column.kind !== "day" && column.kind !== "hour" && column.kind !== "weekday";
    return function (a, b) {
      var x = a[column.field];
      var y = b[column.field];
      var order = text ? String(x).localeCompare(String(y)) : x - y;
      if (order === 0 && column.field !== "key" && a.key !== undefined)
        order = String(a.key).localeCompare(String(b.key)); // ties keep a fixed order
      return ascending ? order : -order;
    };
  }

  // Past the memory budget of the analysis a table keeps only its top entries, with bounds.
  // A table of response times has a bound of its total times in place of data.
  function estimateCaption(shown, distinct, noun, estimate) {
    var start = "Estimate: the analysis reached its memory budget. The " + count(shown) +
      " with the most hits of about " + count(distinct) + " " + noun + " (" + percentBound(estimate.distinctError) + "); ";
    if (estimate.totalMicrosecondsError !== undefined)
      return start + "each count of hits may be up to " + count(estimate.hitsError) +
        " too low, each total time up to " + milliseconds(estimate.totalMicrosecondsError) +
        ", and each longest time may be too short.";
    return start + "each count of hits or page views may be up to " + count(estimate.hitsError) +
      " too low, and each amount of data up to " + bytes(estimate.bytesError) + ".";
  }
  function percentBound(relative) {
    return "\u00b1" + (Math.ceil(relative * 1000 - 1e-9) / 10).toFixed(1) + "%";
  }

  function drawTable(container, table) {
    var rows = table.rows().slice();
    var columns = table.columns;
    if (rows.length === 0) {
      message(container, "Nothing of this kind was counted.");
      return;
    }
    var bases = columns.map(function (column) { return column.base ? column.base() : 0; });
    var sortColumn = columns.filter(function (c) { return c.field === table.sort; })[0];
    var ascending = !!table.ascending;
    var expanded = false;
    // The folded rows are made only when they can be seen: shown in full, or printed.
    var complete = false;
    var limit = table.shown || ROWS_SHOWN;

    var wrap = element("div", "table-wrap");
    var grid = element("table", "data");
    var head = element("thead");
    var headRow = element("tr");
    var body = element("tbody");
    var headers = [];
    columns.forEach(function (column, index) {
      var th = element("th", numeric(column) ? "num" : "");
      th.scope = "col";
      if (bases[index]) th.colSpan = 2;
      var button = element("button", "sort", column.label);
      button.type = "button";
      button.title = "Sort by " + column.label.toLowerCase();
      button.addEventListener("click", function () {
        ascending = sortColumn === column ? !ascending : !numeric(column);
        sortColumn = column;
        render();
      });
      th.appendChild(button);
      headRow.appendChild(th);
      headers.push(th);
    });
    head.appendChild(headRow);
    grid.append(head, body);
    wrap.appendChild(grid);

    var caption = element("p", "table-caption");
    var more = element("button", "more no-print");
    more.type = "button";
    more.addEventListener("click", function () {
      expanded = !expanded;
      render();
    });
    // A table with more rows than the data file holds offers the rest from its rows file.
    var kept = table.name && data.rows && Object.prototype.hasOwnProperty.call(data.rows, table.name)
      ? data.rows[table.name] : 0;
    var partial = !!kept; // the rows of the data file only, till the rows file is loaded
    var reach = Infinity; // the rows drawn at most, unfolded
    var drawn = 0;
    var wholeRows = null;
    if (kept) {
      wholeRows = element("button", "more whole-rows no-print", "Show all " + count(kept) + " rows");
      wholeRows.type = "button";
      wholeRows.addEventListener("click", function () {
        if (!partial) {
          expanded = true;
          reach = drawn + ROWS_AT_ONCE;
          render();
          return;
        }
        wholeRows.disabled = true;
        loadRows(table.name, function (whole) {
          rows = table.rows(whole).slice();
          partial = false;
          expanded = true;
          reach = ROWS_AT_ONCE;
          wholeRows.disabled = false;
          describe();
          render();
        }, function (file) {
          wholeRows.replaceWith(element("p", "view-note", "The rows of this table (" + file + ") are missing or could not be read."));
        });
      });
    }

    function render() {
      rows.sort(compare(sortColumn, ascending));
      headers.forEach(function (th, index) {
        th.setAttribute("aria-sort", columns[index] === sortColumn ? (ascending ? "ascending" : "descending") : "none");
      });
      body.replaceChildren();
      var top = Math.min(rows.length, reach);
      drawn = expanded || complete ? top : Math.min(rows.length, limit);
      rows.slice(0, drawn).forEach(function (row, rowIndex) {
        var tr = element("tr", rowIndex >= limit && !expanded ? "folded" : "");
        columns.forEach(function (column, index) {
          var text = cellText(column, row);
          if (!numeric(column)) {
            var td = element("td", column.kind === "logText" ? "log-text" : "", shortText(String(text)));
            if (td.textContent !== text) td.title = text;
            tr.appendChild(td);
            return;
          }
          tr.appendChild(element("td", "num", text));
          if (bases[index] && row[column.field] === null) {
            tr.appendChild(element("td", "share")); // not known: no share to show
          } else if (bases[index]) {
            var share = element("td", "share");
            var bar = element("span", "bar");
            var fill = element("i");
            fill.style.width = Math.min(100, (100 * row[column.field]) / bases[index]) + "%";
            bar.appendChild(fill);
            share.append(bar, element("span", "pct", percent(row[column.field], bases[index])));
            tr.appendChild(share);
          }
        });
        body.appendChild(tr);
      });
      more.hidden = rows.length <= limit;
      more.textContent = expanded
        ? "Show the first " + limit + " only"
        : (top < (kept || rows.length) ? "Show the top " : "Show all ") + count(top);
      if (wholeRows && !partial) {
        wholeRows.hidden = drawn >= rows.length;
        wholeRows.textContent = "Show " + count(Math.min(ROWS_AT_ONCE, rows.length - drawn)) + " more rows";
      }
    }

    var distinct = table.distinct ? table.distinct() : rows.length;
    var estimate = table.estimate && table.estimate();
    function describe() {
      caption.textContent = estimate
        ? estimateCaption(rows.length, distinct, table.noun, estimate)
        : distinct <= rows.length
          ? "All " + count(rows.length) + " " + table.noun + "."
          : "The " + count(rows.length) + " with the most hits of " + count(distinct) + " " + table.noun + ".";
    }
    describe();
    if (estimate) caption.className += " estimate";
    render();
    container.replaceChildren(caption, wrap, more);
    if (wholeRows) container.appendChild(wholeRows);
    window.addEventListener("beforeprint", function () {
      if (complete) return;
      complete = true;
      render();
    });
  }

  // Loads every row a table kept from its rows file, "rows-<name>.js", beside the pages: a
  // script, since a page opened from disk may read no other file. The file sets
  // window.QuorvaneRows[name]; `done` gets those rows, `failed` the file's name.
  function loadRows(name, done, failed) {
    var file = "rows-" + name + ".js";
    var script = document.createElement("script");
    script.src = file;
    script.addEventListener("load", function () {
      var whole = window.QuorvaneRows && window.QuorvaneRows[name];
      if (Array.isArray(whole)) done(whole);
      else failed(file);
    });
    script.addEventListener("error", function () { failed(file); });
    document.head.appendChild(script);
  }

  // ---- Charts ----

  // A round step for an axis from 0 to `top`: 1, 2 or 5 times a power of ten.
  function axisStep(top, lines) {
    var raw = Math.max(top, 1) / lines;
    var power = Math.pow(10, Math.floor(Math.log10(raw)));
    var step = [1, 2, 5, 10].map(function (f) { return f * power; }).filter(function (s) { return s >= raw; })[0];
    return Math.max(1, step);
  }

  function chartFrame(label) {
    return svgElement("svg", { "class": "chart", role: "img", "aria-label": label });
  }

  // The largest of the values, at least `floor`; a loop, since spreading a large array
  // into a call overflows the stack.
  function largest(values, floor) {
    return values.reduce(function (most, value) { return value > most ? value : most; }, floor);
  }

  // More slots than the plot has room for are summed into runs of neighbouring slots, so that
  // a chart of any length stays drawn and readable.
  function fitSlots(slots, room) {
    if (slots.length <= room) return slots;
    var run = Math.ceil(slots.length / room);
    var fitted = [];
    for (var first = 0; first < slots.length; first += run) {
      var part = slots.slice(first, first + run);
      var end = part[part.length - 1];
      fitted.push({
        values: part[0].values.map(function (value, s) {
          return part.reduce(function (total, slot) { return total + slot.values[s]; }, 0);
        }),
        label: part[0].label,
        title: part[0].title + " \u2013 " + end.title
      });
    }
    return fitted;
  }

  // Columns over a row of slots (days, hours), one or two series laid over each other.
  function drawColumns(container, slots, series, label) {
    var width = 960;
    var height = 260;
    var left = 56;
    var right = 8;
    var top = 14;
    var bottom = 30;
    var plotWidth = width - left - right;
    var plotHeight = height - top - bottom;
    slots = fitSlots(slots, Math.floor(plotWidth / 2));
    var highest = largest(slots.map(function (slot) { return slot.values[0]; }), 1);
    var step = axisStep(highest, 4);
    var ceiling = Math.ceil(highest / step) * step;
    var svg = chartFrame(label);
    svg.setAttribute("viewBox", "0 0 " + width + " " + height);

    for (var tick = 0; tick <= ceiling; tick += step) {
      var y = top + plotHeight - (plotHeight * tick) / ceiling;
      svg.appendChild(svgElement("line", { x1: left, x2: width - right, y1: y, y2: y, "class": tick ? "grid" : "axis" }));
      svg.appendChild(svgElement("text", { x: left - 8, y: y + 4, "class": "tick", "text-anchor": "end" }, count(tick)));
    }
    var slotWidth = plotWidth / slots.length;
    var gap = slotWidth > 6 ? Math.min(slotWidth * 0.2, 8) : 0;
    var labelEvery = Math.max(1, Math.ceil(slots.length / Math.floor(plotWidth / 64)));
    slots.forEach(function (slot, index) {
      var x = left + index * slotWidth;
      var group = svgElement("g", {});
      group.appendChild(svgElement("title", {}, slot.title));
      group.appendChild(svgElement("rect", { x: x, y: top, width: slotWidth, height: plotHeight, "class": "hover" }));
      series.forEach(function (serie, s) {
        var h = (plotHeight * slot.values[s]) / ceiling;
        if (h > 0)
          group.appendChild(svgElement("rect", {
            x: x + gap / 2, y: top + plotHeight - h, width: Math.max(slotWidth - gap, 0.5), height: h, "class": serie.className
          }));
      });
      svg.appendChild(group);
      if (index % labelEvery === 0)
        svg.appendChild(svgElement("text", { x: x + slotWidth / 2, y: height - 10, "class": "tick", "text-anchor": "middle" }, slot.label));
    });
    var legend = element("div", "legend");
    series.forEach(function (serie) {
      var item = element("span", "legend-item");
      item.append(element("i", serie.className), document.createTextNode(serie.label));
      legend.appendChild(item);
    });
    container.replaceChildren(svg, legend);
  }

  // One bar a part of a whole: label, bar, count and share. Parts beyond `most` are summed
  // into "others".
  function drawShares(container, parts, label, most) {
    parts = parts.filter(function (part) { return part.value > 0; });
    var whole = parts.reduce(function (total, part) { return total + part.value; }, 0);
    if (whole === 0) {
      message(container, "Nothing of this kind was counted.");
      return;
    }
    if (parts.length > most) {
      var rest = parts.slice(most - 1).reduce(function (total, part) { return total + part.value; }, 0);
      parts = parts.slice(0, most - 1).concat([{ name: "others", value: rest, color: "#b9c2cd" }]);
    }
    var width = 960;
    var row = 30;
    var labelWidth = 190;
    var valueWidth = 170;
    var barWidth = width - labelWidth - valueWidth;
    var svg = chartFrame(label);
    svg.setAttribute("viewBox", "0 0 " + width + " " + (parts.length * row + 4));
    var biggest = largest(parts.map(function (part) { return part.value; }), 0);
    parts.forEach(function (part, index) {
      var y = index * row + 4;
      var group = svgElement("g", {});
      group.appendChild(svgElement("title", {}, part.name + ": " + count(part.value) + " (" + percent(part.value, whole) + ")"));
      group.appendChild(svgElement("text", { x: labelWidth - 12, y: y + 17, "class": "bar-label", "text-anchor": "end" }, part.name));
      group.appendChild(svgElement("rect", { x: labelWidth, y: y + 3, width: barWidth, height: row - 10, "class": "track" }));
      var fill = svgElement("rect", { x: labelWidth, y: y + 3, width: Math.max((barWidth * part.value) / biggest, 1), height: row - 10, "class": "fill" });
      if (part.color) fill.setAttribute("style", "fill:" + part.color);
      group.appendChild(fill);
      group.appendChild(svgElement("text", { x: labelWidth + barWidth + 12, y: y + 17, "class": "bar-value" }, count(part.value) + "  \u00b7  " + percent(part.value, whole)));
      svg.appendChild(group);
    });
    container.replaceChildren(svg);
  }

  function keyedParts(name) {
    return data.details[name].top.map(function (entry) { return { name: entry.key, value: entry.hits }; });
  }

  var CHARTS = {
    days: function (container) {
      var days = data.details.days;
      if (days.length === 0) return message(container, "No hits were counted.");
      var first = days[0].day;
      var last = days[days.length - 1].day;
      var byDay = {};
      days.forEach(function (entry) { byDay[entry.day] = entry; });
      // Days without a hit show as gaps, unless the period is too long to draw day by day.
      var slotDays = days.map(function (entry) { return entry.day; });
      if (last - first < 1500) {
        slotDays = [];
        for (var day = first; day <= last; day++) slotDays.push(day);
      }
      var slots = slotDays.map(function (day) {
        var entry = byDay[day] || { hits: 0, pageViews: 0, date: isoDate(day) };
        return {
          values: [entry.hits, entry.pageViews],
          label: shortDate(entry.date),
          title: weekdayDate(day, entry.date) + ": " + count(entry.hits) + " hits, " + count(entry.pageViews) + " page views"
        };
      });
      drawColumns(container, slots, [
        { label: "Hits", className: "serie-hits" },
        { label: "Page views", className: "serie-views" }
      ], "Hits and page views per day");
    },
    hours: function (container) {
      var hours = data.details.hours;
      if (sumHits(hours.map(function (hits) { return { hits: hits }; })) === 0)
        return message(container, "No hits were counted.");
      drawColumns(container, hours.map(function (hits, hour) {
        return { values: [hits], label: (hour < 10 ? "0" : "") + hour, title: hourSpan(hour) + ": " + count(hits) + " hits" };
      }), [{ label: "Hits", className: "serie-hits" }], "Hits per hour of the day");
    },
    weekdays: function (container) {
      var weekdays = data.details.weekdays;
      if (sumHits(weekdays) === 0) return message(container, "No hits were counted.");
      drawColumns(container, weekdays.map(function (entry) {
        return {
          values: [entry.hits, entry.pageViews],
          label: entry.weekday.slice(0, 3),
          title: entry.weekday + ": " + count(entry.hits) + " hits, " + count(entry.pageViews) + " page views"
        };
      }), [
        { label: "Hits", className: "serie-hits" },
        { label: "Page views", className: "serie-views" }
      ], "Hits and page views by day of the week");
    },
    months: function (container) {
      var months = data.details.months;
      if (months.length === 0) return message(container, "No hits were counted.");
      drawColumns(container, months.map(function (entry) {
        return {
          values: [entry.hits, entry.pageViews],
          label: entry.month,
          title: entry.month + ": " + count(entry.hits) + " hits, " + count(entry.pageViews) + " page views"
        };
      }), [
        { label: "Hits", className: "serie-hits" },
        { label: "Page views", className: "serie-views" }
      ], "Hits and page views per month");
    },
    statusClasses: function (container) {
      var parts = STATUS_CLASSES.map(function (c) { return { name: c.name, value: 0, color: c.color }; });
      data.details.statuses.top.forEach(function (entry) { parts[statusClass(entry.key)].value += entry.hits; });
      drawShares(container, parts, "Hits by class of status code", parts.length);
    },
    clients: function (container) {
      var people = sumHits(data.details.browsers.top);
      var robots = sumHits(data.details.robots.top);
      drawShares(container, [
        { name: "browsers and programs", value: people, color: "#2457c5" },
        { name: "robots and crawlers", value: robots, color: "#d08419" },
        { name: "no user agent", value: Math.max(0, results().TotalHits - people - robots), color: "#b9c2cd" }
      ], "Hits by kind of client", 3);
    },
    browsers: function (container) {
      drawShares(container, keyedParts("browsers"), "Hits by browser", 12);
    },
    systems: function (container) {
      drawShares(container, keyedParts("systems"), "Hits by operating system", 12);
    },
    countries: function (container) {
      drawShares(container, keyedParts("countries"), "Hits by country", 12);
    },
    searchEngines: function (container) {
      drawShares(container, keyedParts("searchEngines"), "Hits by search engine", 12);
    }
  };

  // ---- How the run read its logs ----

  // "a", "a and b", "a, b and c".
  function spoken(parts) {
    return parts.length < 2 ? parts.join("") : parts.slice(0, -1).join(", ") + " and " + parts[parts.length - 1];
  }
  function files(n) {
    return count(n) + (n === 1 ? " file" : " files");
  }

  // The pages hold the extension lists by default; the lists the run counted by take their
  // place. When one of them differs, the lists by default of the page, for its examples.
  var LIST_NAMES = { page: "pages", download: "downloads", image: "images" };
  var defaultLists = [];
  function showExtensionLists() {
    var lists = document.querySelectorAll("[data-extensions]");
    var inForce = data && data.reading && data.reading.extensions;
    var own = false;
    var defaults = [];
    Array.prototype.forEach.call(lists, function (list) {
      var kind = list.getAttribute("data-extensions");
      var text = inForce && inForce[kind];
      defaults.push(LIST_NAMES[kind] + ": " + list.textContent);
      if (typeof text !== "string" || text === list.textContent) return;
      list.textContent = text || "(empty: no extension is in it)";
      own = true;
    });
    if (own) defaultLists = defaults;
  }

  // ---- Notes: a sentence shown only when it has something to tell ----

  var NOTES = {
    formatsRead: function () {
      var reading = data.reading;
      if (!reading) return "";
      var parts = reading.formats.map(function (format, index) {
        var read = index === 0 ? files(format.files) : count(format.files);
        return read + (format.formatString !== undefined
          ? " in the log format '" + format.formatString + "'"
          : " in the format " + format.name);
      });
      var text = parts.length ? "This report read " + spoken(parts) + "." : "";
      var none = reading.withoutFormat;
      if (none)
        text += (text ? " " : "") + files(none) + " added nothing: no line of " +
          (none === 1 ? "it" : "them") + " was in a known log format, or " + (none === 1 ? "it" : "they") +
          " could not be read.";
      return text;
    },
    ownLists: function () {
      if (defaultLists.length === 0) return "";
      return "This report counted by extension lists of its own settings (PageExtensions, " +
        "DownloadExtensions, ImageExtensions), shown above; the examples on this page are those " +
        "of the lists by default (" + defaultLists.join("; ") + ").";
    },
    visitsEstimate: function () {
      var error = results().VisitsError;
      if (!error) return "";
      return "Estimates: the analysis reached its memory budget, so the visits were formed for a sample " +
        "of the hosts and scaled up. The figures of this card are within " + percentBound(error) +
        " (three standard errors); the hits, page views, downloads and data above are exact.";
    },
    tablesEstimate: function () {
      var names = Object.keys(data.details || {}).filter(function (name) {
        return data.details[name] && data.details[name].estimate;
      });
      if (names.length === 0) return "";
      return "The analysis reached its memory budget: " + names.length +
        (names.length === 1 ? " table keeps" : " tables keep") +
        " only its top entries, with bounds, shown under each such table. Every figure on this card is exact.";
    },
    filteredOut: function () {
      var hosts = results().ExcludedHits || 0;
      var robots = results().RobotHits || 0;
      if (!hosts && !robots) return "";
      var parts = [];
      if (hosts) parts.push(count(hosts) + (hosts === 1 ? " hit" : " hits") + " of excluded hosts");
      if (robots) parts.push(count(robots) + (robots === 1 ? " hit" : " hits") + " of robots");
      return "The analysis filters left " + parts.join(" and ") +
        " out of every figure and table of this report.";
    },
    robotsLeftOut: function () {
      var robots = results().RobotHits;
      if (!robots) return "";
      return "The analysis left the hits of robots out: " + count(robots) +
        (robots === 1 ? " hit" : " hits") + ", counted apart, which this table does not list.";
    },
    internalReferrers: function () {
      var hits = data.details && data.details.internalReferrers;
      if (!hits) return "";
      return count(hits) + (hits === 1 ? " hit" : " hits") + " came from the site's own pages (internal referrers); " +
        (hits === 1 ? "it is" : "they are") + " counted apart and not listed among the referring sites.";
    },
    leftOut: function () {
      var lines = results().LeftOutLines;
      if (!lines) return "";
      return count(lines) + (lines === 1 ? " line" : " lines") + " of the logs could not be read " +
        "(a time or a byte count that is not one) and " + (lines === 1 ? "was" : "were") +
        " left out of every figure of this report.";
    }
  };

  // ---- The page ----

  // The summary's tiles hold the figures as the pages are filled, in plain digits; their
  // whole numbers (and the whole milliseconds of a time) are grouped as the tables group them.
  function groupTiles() {
    var values = document.querySelectorAll(".tile .value");
    Array.prototype.forEach.call(values, function (value) {
      var text = value.textContent;
      if (/^\d{4,}(\.\d+)?( ms)?$/.test(text)) value.textContent = text.replace(/^\d+/, count);
    });
  }

  function draw() {
    groupTiles();
    showExtensionLists();
    var notes = document.querySelectorAll("[data-note]");
    Array.prototype.forEach.call(notes, function (container) {
      var note = data && data.results && NOTES[container.getAttribute("data-note")];
      var text = note ? note() : "";
      container.textContent = text;
      container.hidden = !text;
    });
    var views = document.querySelectorAll("[data-table], [data-chart]");
    var ready = data && data.results && data.details;
    Array.prototype.forEach.call(views, function (container) {
      if (!ready) {
        message(container, "The data of this report (report-data.js) is missing or could not be read.");
        return;
      }
      var table = container.getAttribute("data-table");
      var chart = container.getAttribute("data-chart");
      if (table && TABLES[table]) drawTable(container, TABLES[table]);
      else if (chart && CHARTS[chart]) CHARTS[chart](container);
    });
    // A section of tables that only some logs fill (the virtual hosts) shows when one of them
    // has rows, or a count of them is not 0 (the internal referrers).
    var optional = document.querySelectorAll("[data-only-with]");
    Array.prototype.forEach.call(optional, function (section) {
      section.hidden = !(ready && section.getAttribute("data-only-with").split(" ").some(function (name) {
        var table = data.details[name];
        return typeof table === "number" ? table > 0 : Boolean(table && table.top.length > 0);
      }));
    });
    // Tells a reader of the finished page (and the tests) whether the data was drawn.
    document.documentElement.setAttribute("data-report", ready ? "drawn" : "no-data");
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", draw);
  else draw();
})();
