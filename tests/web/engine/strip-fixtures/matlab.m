% comment
  %{
  gone
  %}
x = 'it''s % in'; % gone
y = "a % in"; % gone
